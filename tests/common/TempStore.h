#pragma once
// A registry store in a fresh temporary folder, removed afterwards.

#include "platform/linux/registry/SqliteRegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zk {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/zk-common-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct TempStore {
    TempFolder folder;
    std::string path = folder.path() + "/registry.sqlite";
    SqliteRegistryStore store{path};
};

} // namespace zk
