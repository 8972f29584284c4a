#pragma once
// The registry store: hives of keys addressed by backslash paths
// ("Software\Pellor\Zentrik"), each key holding named, typed values.
// Key and value names compare without regard to case. Every operation is
// one transaction of its own and may be called from any thread; several
// processes may use the same store at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

enum class RegistryHive { CurrentUser, ClassesRoot };

enum class RegistryValueType { Dword, Sz };

struct RegistryValue {
    RegistryValueType type = RegistryValueType::Dword;
    std::int32_t dword = 0;
    std::string text;
};

// Outcome of taking a lock value (see RegistryStore::takeLock).
enum class RegistryLockResult {
    Taken,   // the value was false (or its holder had died); now true and held by us
    Created, // the value did not exist; it now exists, true and held by us
    Busy,    // the value is true and its holder is alive
    Failed   // the store could not be used
};

class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // True when the key exists. The empty path is the hive itself.
    virtual bool keyExists(RegistryHive hive, const std::string& key) = 0;
    // Creates the key and every missing key above it; true when it exists afterwards.
    virtual bool createKey(RegistryHive hive, const std::string& key) = 0;
    // Deletes the key with all its subkeys and values; true when something was deleted.
    virtual bool deleteKey(RegistryHive hive, const std::string& key) = 0;
    // Names of the direct subkeys, or nothing when the key does not exist.
    virtual std::optional<std::vector<std::string>> subkeyNames(RegistryHive hive,
                                                                const std::string& key) = 0;

    virtual std::optional<RegistryValue> readValue(RegistryHive hive, const std::string& key,
                                                   const std::string& name) = 0;
    // Writes the value; the key must exist (open it with createKey first).
    virtual bool writeValue(RegistryHive hive, const std::string& key, const std::string& name,
                            const RegistryValue& value) = 0;
    // True when a value of that name existed and was deleted.
    virtual bool deleteValue(RegistryHive hive, const std::string& key,
                             const std::string& name) = 0;
    // Names of the values of the key, or nothing when the key does not exist.
    virtual std::optional<std::vector<std::string>> valueNames(RegistryHive hive,
                                                               const std::string& key) = 0;

    // Atomic test-and-set of the boolean value `name` of an existing key:
    // when it is missing, false, or true but held by a process that no
    // longer runs, it becomes true and this process is recorded as its
    // holder, all in one transaction.
    virtual RegistryLockResult takeLock(RegistryHive hive, const std::string& key,
                                        const std::string& name) = 0;
    // Writes the lock value false and forgets its holder.
    virtual bool releaseLock(RegistryHive hive, const std::string& key,
                             const std::string& name) = 0;

    bool writeDword(RegistryHive hive, const std::string& key, const std::string& name,
                    std::int32_t value) {
        return writeValue(hive, key, name, {RegistryValueType::Dword, value, {}});
    }
    bool writeString(RegistryHive hive, const std::string& key, const std::string& name,
                     const std::string& value) {
        return writeValue(hive, key, name, {RegistryValueType::Sz, 0, value});
    }
};

} // namespace zk
