#pragma once
// The registry store in one SQLite file. Each operation runs as one
// transaction on the store's own connection (a mutex keeps the operations of
// several threads apart); other processes open connections of their own and
// SQLite's file locks keep them apart. The file is created 0600 in a folder
// created 0700.

#include "platform/RegistryStore.h"

#include <mutex>
#include <string>

struct sqlite3;

namespace zk {

class SqliteRegistryStore final : public RegistryStore {
public:
    // Opens (creating when missing) the store file at `path`.
    explicit SqliteRegistryStore(const std::string& path);
    ~SqliteRegistryStore() override;
    SqliteRegistryStore(const SqliteRegistryStore&) = delete;
    SqliteRegistryStore& operator=(const SqliteRegistryStore&) = delete;

    // $XDG_CONFIG_HOME/Pellor/registry.sqlite, with ~/.config when the
    // variable is unset.
    static std::string defaultPath();

    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    bool keyExists(RegistryHive hive, const std::string& key) override;
    bool createKey(RegistryHive hive, const std::string& key) override;
    bool deleteKey(RegistryHive hive, const std::string& key) override;
    std::optional<std::vector<std::string>> subkeyNames(RegistryHive hive,
                                                        const std::string& key) override;
    std::optional<RegistryValue> readValue(RegistryHive hive, const std::string& key,
                                           const std::string& name) override;
    bool writeValue(RegistryHive hive, const std::string& key, const std::string& name,
                    const RegistryValue& value) override;
    bool deleteValue(RegistryHive hive, const std::string& key, const std::string& name) override;
    std::optional<std::vector<std::string>> valueNames(RegistryHive hive,
                                                       const std::string& key) override;
    RegistryLockResult takeLock(RegistryHive hive, const std::string& key,
                                const std::string& name) override;
    bool releaseLock(RegistryHive hive, const std::string& key, const std::string& name) override;

    // The value beside a lock value that names its holder ("FileLockedBy").
    static std::string holderValueName(const std::string& lockName) { return lockName + "By"; }

private:
    class Transaction;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace zk
