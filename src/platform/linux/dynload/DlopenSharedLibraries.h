#pragma once
// Shared libraries through dlopen. Each path is loaded once (RTLD_NOW | RTLD_LOCAL, so a
// library's own symbols never mix with another's) and never unloaded: objects it made may
// still be alive in the process.

#include "platform/SharedLibraries.h"

#include <map>
#include <mutex>

namespace zk {

class DlopenSharedLibraries final : public SharedLibraries {
public:
    std::shared_ptr<SharedLibrary> open(const std::string& path, std::string& error) override;

    // The full path of the loaded file that holds `address` (a function or object of it),
    // with symbolic links and ".." resolved; empty when no loaded file holds it.
    static std::string pathOfLibraryContaining(const void* address);

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SharedLibrary>> loaded_;
};

} // namespace zk
