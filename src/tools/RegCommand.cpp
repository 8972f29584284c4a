// zkctl reg: looking at and mending the registry store.
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "tools/Commands.h"

#include <charconv>
#include <ostream>

namespace zk::tools {
namespace {

// Printed for any verb or argument count that runReg does not accept, and by set for a type other
// than dword or sz.
constexpr const char* kUsage =
    "usage: zkctl reg query KEY\n"
    "       zkctl reg set KEY NAME dword|sz VALUE\n"
    "       zkctl reg delete KEY [NAME]\n"
    "KEY: HKEY_CURRENT_USER\\... (HKCU\\...) or HKEY_CLASSES_ROOT\\... (HKCR\\...);\n"
    "without a hive, HKEY_CURRENT_USER\n";

// The hive and the path below it; an empty path names the hive itself.
struct KeyArg {
    RegistryHive hive;
    std::string path;
};

// "HKCU\Software\Pellor" -> the hive and "Software\Pellor".
KeyArg parseKey(const std::string& text) {
    // Only the first backslash-separated segment is compared, upper-cased in ASCII, against each
    // long and short hive name. "hkcr\Foo\Bar" gives ClassesRoot and "Foo\Bar", and "HKCU" alone
    // gives CurrentUser with an empty path. "Software\X" matches no hive, so the whole text
    // becomes a path under CurrentUser.
    const std::string hives[][2] = {{"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_CLASSES_ROOT", "HKCR"}};
    std::string first = text.substr(0, text.find('\\'));
    std::string upper;
    for (char c : first)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (int i = 0; i < 2; ++i)
        if (upper == hives[i][0] || upper == hives[i][1])
            return {i == 0 ? RegistryHive::CurrentUser : RegistryHive::ClassesRoot,
                    first.size() < text.size() ? text.substr(first.size() + 1) : std::string()};
    return {RegistryHive::CurrentUser, text};
}

std::string hiveName(RegistryHive hive) {
    return hive == RegistryHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

std::string fullName(const KeyArg& key) {
    return key.path.empty() ? hiveName(key.hive) : hiveName(key.hive) + "\\" + key.path;
}

// A key counts as missing when either its value names or its subkey names cannot be read. A value
// that cannot be read on its own is skipped rather than failing the query, and subkeys are printed
// as full key names.
int query(SqliteRegistryStore& store, const KeyArg& key, std::ostream& out, std::ostream& err) {
    auto names = store.valueNames(key.hive, key.path);
    auto subkeys = store.subkeyNames(key.hive, key.path);
    if (!names || !subkeys) {
        err << "zkctl reg: no key " << fullName(key) << "\n";
        return 1;
    }
    out << fullName(key) << "\n";
    for (const std::string& name : *names) {
        auto value = store.readValue(key.hive, key.path, name);
        if (!value)
            continue;
        if (value->type == RegistryValueType::Dword)
            out << "    " << name << "    REG_DWORD    " << value->dword << "\n";
        else
            out << "    " << name << "    REG_SZ    " << value->text << "\n";
    }
    for (const std::string& subkey : *subkeys)
        out << fullName(key) << "\\" << subkey << "\n";
    return 0;
}

int set(SqliteRegistryStore& store, const KeyArg& key, const std::string& name,
        const std::string& type, const std::string& text, std::ostream& err) {
    RegistryValue value;
    if (type == "dword") {
        const char* end = text.data() + text.size();
        // from_chars must consume the whole text, so "12x" or " 12" fails, as does a number
        // outside the range of value.dword, which is reported through ec.
        auto [stop, ec] = std::from_chars(text.data(), end, value.dword);
        if (ec != std::errc() || stop != end || text.empty()) {
            err << "zkctl reg: \"" << text << "\" is not a signed 32-bit number\n";
            return 2;
        }
    } else if (type == "sz") {
        value.type = RegistryValueType::Sz;
        value.text = text;
    } else {
        err << kUsage;
        return 2;
    }
    // The key is created first so that a value can be set under a key that did not exist yet. A
    // failure of either step gives the same error.
    if (!store.createKey(key.hive, key.path) ||
        !store.writeValue(key.hive, key.path, name, value)) {
        err << "zkctl reg: cannot write " << name << " in " << fullName(key) << "\n";
        return 1;
    }
    return 0;
}

int remove(SqliteRegistryStore& store, const KeyArg& key, const std::string* name,
           std::ostream& err) {
    // With NAME only that value is deleted; without it the whole key goes. A false result from the
    // store is reported as a missing value or key.
    if (name ? store.deleteValue(key.hive, key.path, *name) : store.deleteKey(key.hive, key.path))
        return 0;
    err << "zkctl reg: no " << (name ? "value " + *name + " in " : std::string("key "))
        << fullName(key) << "\n";
    return 1;
}

} // namespace

int runReg(Args args, std::ostream& out, std::ostream& err) {
    const std::string verb = args.empty() ? "" : args[0];
    const bool fits = (verb == "query" && args.size() == 2) ||
                      (verb == "set" && args.size() == 5) ||
                      (verb == "delete" && (args.size() == 2 || args.size() == 3));
    if (!fits) {
        err << kUsage;
        return 2;
    }
    // The store is opened only after the arguments fit, so usage errors never touch it.
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    if (!store.isOpen()) {
        err << "zkctl reg: cannot open the registry store " << store.path() << "\n";
        return 1;
    }
    const KeyArg key = parseKey(args[1]);
    if (verb == "query")
        return query(store, key, out, err);
    if (verb == "set")
        return set(store, key, args[2], args[3], args[4], err);
    // A third argument is the value name to delete; with two arguments the key is deleted.
    return remove(store, key, args.size() == 3 ? &args[2] : nullptr, err);
}

} // namespace zk::tools
