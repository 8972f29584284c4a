#pragma once
// The script editor's settings: the key Software\Pellor\Zentrik\IDE under the current user,
// used as an ini file whose sections are subkeys ("Defaults", "Window", "Browser"). Numbers
// and booleans are DWORD values (booleans 0 and 1), texts SZ values; a value of the other
// type that reads as one is accepted, anything else reads as missing.

#include "platform/RegistryStore.h"

#include <optional>
#include <string>

namespace zk::ide {

class IdeRegistry {
public:
    explicit IdeRegistry(RegistryStore& store) : store_(store) {}

    std::optional<int> readInteger(const std::string& section, const std::string& name) const;
    std::optional<bool> readBool(const std::string& section, const std::string& name) const;
    std::optional<std::string> readText(const std::string& section, const std::string& name) const;

    // False when the store cannot be written; the section is created when missing.
    bool writeInteger(const std::string& section, const std::string& name, int value);
    bool writeBool(const std::string& section, const std::string& name, bool value);
    bool writeText(const std::string& section, const std::string& name, const std::string& value);

    static std::string keyOf(const std::string& section);

private:
    RegistryStore& store_;

    bool write(const std::string& section, const std::string& name, const RegistryValue& value);
};

} // namespace zk::ide
