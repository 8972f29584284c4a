/*
 * Writes and removes the classes-root entries that lead from a ProgID or class id to this library
 * and its type library. Registration walks every class and stops at the first refused write;
 * removal tries every key and reports whether all are gone.
 */
#include "automation/Registration.h"

#include "platform/RegistryStore.h"

#include <cstdio>

namespace zk::automation {
namespace {

constexpr RegistryHive kRoot = RegistryHive::ClassesRoot;

bool writeKey(RegistryStore& store, const std::string& key, const std::string& defaultValue) {
    // Creates the key, then sets its default value, which is the value named by the empty string.
    return store.createKey(kRoot, key) && store.writeString(kRoot, key, "", defaultValue);
}

// Deleting an absent key is fine; a key that stays is not.
bool removeKey(RegistryStore& store, const std::string& key) {
    // The result of deleteKey is not relied on; what counts is whether the key still exists
    // afterwards.
    store.deleteKey(kRoot, key);
    return !store.keyExists(kRoot, key);
}

std::string versionText(const om::TypeLibraryInfo& library) {
    char text[16];
    // Major 1 and minor 0 give "1.0".
    std::snprintf(text, sizeof text, "%d.%d", int(library.majorVersion), int(library.minorVersion));
    return text;
}

} // namespace

std::string progIdOf(const om::TypeLibraryInfo& library, const om::ClassInfo& info) {
    return library.name + "." + info.name;
}

std::string typeLibraryKey(const om::TypeLibraryInfo& library) {
    return "TypeLib\\" + library.libid.text() + "\\" + versionText(library);
}

bool registerServer(RegistryStore& store, const om::TypeLibraryInfo& library,
                    const std::string& libraryPath) {
    const std::string libid = library.libid.text();
    for (const om::ClassInfo* info : library.classes) {
        const std::string classKey = "CLSID\\" + info->clsid.text();
        const std::string progId = progIdOf(library, *info);
        // The && chain stops at the first refused write and leaves the earlier keys in place.
        const bool written = writeKey(store, classKey, info->help) &&
                             writeKey(store, classKey + "\\InprocServer32", libraryPath) &&
                             writeKey(store, progId, info->help) &&
                             writeKey(store, progId + "\\Clsid", info->clsid.text()) &&
                             writeKey(store, classKey + "\\ProgID", progId) &&
                             writeKey(store, classKey + "\\Version", versionText(library)) &&
                             writeKey(store, classKey + "\\TypeLib", libid);
        if (!written)
            return false;
    }
    const std::string libKey = typeLibraryKey(library);
    return writeKey(store, libKey, library.help) &&
           writeKey(store, libKey + "\\" + kTypeLibraryFileSubkey, libraryPath);
}

bool unregisterServer(RegistryStore& store, const om::TypeLibraryInfo& library) {
    bool removed = true;
    for (const om::ClassInfo* info : library.classes) {
        const std::string classKey = "CLSID\\" + info->clsid.text();
        const std::string progId = progIdOf(library, *info);
        for (const std::string& key :
             {classKey + "\\TypeLib", classKey + "\\Version", classKey + "\\ProgID",
              progId + "\\Clsid", progId, classKey + "\\InprocServer32", classKey})
            removed = removeKey(store, key) && removed;
    }
    removed = removeKey(store, typeLibraryKey(library)) && removed;
    const std::string idKey = "TypeLib\\" + library.libid.text();
    // The id key is removed only when its list of version subkeys could be read and is empty, so a
    // remaining registered version keeps it.
    auto versions = store.subkeyNames(kRoot, idKey);
    if (versions && versions->empty())
        removed = removeKey(store, idKey) && removed;
    return removed;
}

} // namespace zk::automation
