/*
 * Keeps the editor's settings as values under one key per section in the current user's hive, and
 * goes to the store on every read and write. Integers come from DWORD values as they are, or from
 * text values that parse whole as a decimal number. Booleans and texts are built on those same two
 * value types. Every write creates the key first and then writes the value.
 */
#include "ide/core/IdeRegistry.h"

#include <charconv>

namespace zk::ide {

std::string IdeRegistry::keyOf(const std::string& section) {
    return "Software\\Pellor\\Zentrik\\IDE\\" + section;
}

std::optional<int> IdeRegistry::readInteger(const std::string& section,
                                            const std::string& name) const {
    const auto value = store_.readValue(RegistryHive::CurrentUser, keyOf(section), name);
    if (!value)
        return std::nullopt;
    if (value->type == RegistryValueType::Dword)
        return value->dword;
    int number = 0;
    const std::string& text = value->text;
    // from_chars takes an optional leading minus but no plus sign and no spaces. So "12" gives 12,
    // while "12a" stops early and reads as missing. A value too large for int, such as
    // "3000000000", also reads as missing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

std::optional<bool> IdeRegistry::readBool(const std::string& section,
                                          const std::string& name) const {
    const auto number = readInteger(section, name);
    if (!number)
        return std::nullopt;
    // Any non-zero number reads as true, text such as "-1" included.
    return *number != 0;
}

std::optional<std::string> IdeRegistry::readText(const std::string& section,
                                                 const std::string& name) const {
    const auto value = store_.readValue(RegistryHive::CurrentUser, keyOf(section), name);
    if (!value)
        return std::nullopt;
    // A DWORD read as text comes back in its decimal form, so 1 reads back as "1".
    if (value->type == RegistryValueType::Dword)
        return std::to_string(value->dword);
    return value->text;
}

bool IdeRegistry::writeInteger(const std::string& section, const std::string& name, int value) {
    RegistryValue v;
    v.type = RegistryValueType::Dword;
    v.dword = value;
    return write(section, name, v);
}

bool IdeRegistry::writeBool(const std::string& section, const std::string& name, bool value) {
    return writeInteger(section, name, value ? 1 : 0);
}

bool IdeRegistry::writeText(const std::string& section, const std::string& name,
                            const std::string& value) {
    RegistryValue v;
    v.type = RegistryValueType::Sz;
    v.text = value;
    return write(section, name, v);
}

bool IdeRegistry::write(const std::string& section, const std::string& name,
                        const RegistryValue& value) {
    const std::string key = keyOf(section);
    // The && means the value is written only when the key exists or was just created; a failed
    // create returns false without writing anything.
    return store_.createKey(RegistryHive::CurrentUser, key) &&
           store_.writeValue(RegistryHive::CurrentUser, key, name, value);
}

} // namespace zk::ide
