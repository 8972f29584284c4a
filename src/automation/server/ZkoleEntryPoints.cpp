// The entry points of libzkole.so, by their C names.
#include "automation/AutomationObject.h"
#include "automation/ClassFactory.h"
#include "automation/EntryPoints.h"
#include "automation/Registration.h"
#include "automation/ServerClasses.h"
#include "automation/server/LibraryServices.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <memory>
#include <vector>

using namespace zk;
using namespace zk::automation;

// Gives the exports C linkage and default visibility, so loaders find them by their plain C names.
#define ZK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One factory per class, made when the library is loaded.
const std::vector<std::unique_ptr<ClassFactory>> factories = [] {
    // Built during static initialization in serverClasses() order, so factories[i] serves
    // classes[i]. Each factory gets the libraryServices getter rather than the services, so the
    // adapters are made only on first use.
    std::vector<std::unique_ptr<ClassFactory>> made;
    for (const ServerClass& entry : serverClasses())
        made.push_back(std::make_unique<ClassFactory>(entry, &libraryServices));
    return made;
}();

// Something of this library, to ask the loader which file it came from.
const char libraryAnchor = 0;

std::string libraryPath() {
    return DlopenSharedLibraries::pathOfLibraryContaining(&libraryAnchor);
}

} // namespace

ZK_EXPORT om::Hresult DllGetClassObject(const om::Guid* clsid, const om::Guid* iid, void** out) {
    // Once out is known to be usable it is cleared, so every later failure leaves it null.
    if (!out)
        return om::kPointer;
    *out = nullptr;
    if (!clsid || !iid)
        return om::kInvalidArg;
    const auto classes = serverClasses();
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (classes[i].info->clsid == *clsid)
            return factories[i]->QueryInterface(*iid, out);
    return om::kClassNotAvailable;
}

ZK_EXPORT om::Hresult DllCanUnloadNow() {
    // Only a usage count of zero allows unloading; any other count answers kFalse.
    return libraryUsage() == 0 ? om::kOk : om::kFalse;
}

ZK_EXPORT om::Hresult DllRegisterServer() {
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    // The library's own file path, found from the anchor's address; an empty path makes
    // registration fail.
    const std::string path = libraryPath();
    if (!store.isOpen() || path.empty() || !registerServer(store, typeLibrary(), path))
        return kRegistrationFailed;
    return om::kOk;
}

ZK_EXPORT om::Hresult DllUnregisterServer() {
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    // Unregistering needs no library path, only the type library's contents.
    if (!store.isOpen() || !unregisterServer(store, typeLibrary()))
        return kRegistrationFailed;
    return om::kOk;
}

ZK_EXPORT const om::TypeLibraryInfo* DllGetTypeLibrary() {
    return &typeLibrary();
}

// The exports keep the signatures the loaders call them by.
static_assert(std::is_same_v<decltype(&DllGetClassObject), GetClassObjectFunction>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), CanUnloadNowFunction>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), RegisterServerFunction>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), RegisterServerFunction>);
static_assert(std::is_same_v<decltype(&DllGetTypeLibrary), TypeLibraryFunction>);
