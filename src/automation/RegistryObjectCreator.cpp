/*
 * Resolves a class id text or a ProgID to a new object through the classes root. The ProgID's
 * Clsid key gives the class id, and the class's InprocServer32 key gives the library path. The
 * library's DllGetClassObject then gives the factory, which creates the object. Each step that
 * fails fills `error` with a message naming the class and returns an Hresult, so create passes the
 * first failure straight out. typeLibrary follows the same path, from store to library, to reach
 * the exported type library.
 */
#include "automation/RegistryObjectCreator.h"

#include "automation/EntryPoints.h"
#include "automation/Registration.h"
#include "platform/RegistryStore.h"
#include "platform/SharedLibraries.h"

namespace zk::automation {
namespace {

constexpr RegistryHive kRoot = RegistryHive::ClassesRoot;

std::string defaultText(RegistryStore& store, const std::string& key) {
    // A missing value and a value that is not a plain string both read as empty text, which
    // callers treat as not registered.
    auto value = store.readValue(kRoot, key, "");
    return value && value->type == RegistryValueType::Sz ? value->text : std::string();
}

} // namespace

RegistryObjectCreator::RegistryObjectCreator(RegistryStore& store, SharedLibraries& libraries)
    : store_(store), libraries_(libraries) {}

om::Hresult RegistryObjectCreator::classIdOf(std::string_view classId, om::Guid& clsid,
                                             std::string& error) {
    // Text that starts with '{' is taken as a class id and must parse as one; anything else is
    // looked up as a ProgID.
    if (!classId.empty() && classId.front() == '{') {
        if (auto parsed = om::Guid::parse(classId)) {
            clsid = *parsed;
            return om::kOk;
        }
        error = "Invalid class string: \"" + std::string(classId) + "\" is not a class identifier";
        return om::kInvalidProgId;
    }
    const std::string progId(classId);
    // A backslash would let the ProgID reach a deeper key, such as "A\B\Clsid", so such names are
    // not looked up, and neither is the empty name.
    const std::string text = progId.empty() || progId.find('\\') != std::string::npos
                                 ? std::string()
                                 : defaultText(store_, progId + "\\Clsid");
    auto parsed = om::Guid::parse(text);
    if (!parsed) {
        error = "Invalid class string: \"" + progId + "\" is not a registered program identifier";
        // Our own classes are missing when the library was never registered.
        if (progId.starts_with("ZKOLE."))
            error += "; the automation library is not registered: register it with "
                     "\"zkctl register\" (or \"zkctl register /path/to/libzkole.so\")";
        return om::kInvalidProgId;
    }
    clsid = *parsed;
    return om::kOk;
}

om::Hresult RegistryObjectCreator::classFactory(const om::Guid& clsid,
                                                om::Ref<om::IClassFactory>& out,
                                                std::string& error) {
    const std::string path = defaultText(store_, "CLSID\\" + clsid.text() + "\\InprocServer32");
    if (path.empty()) {
        error = "Class not registered: " + clsid.text();
        return om::kClassNotRegistered;
    }
    std::string why;
    auto library = libraries_.open(path, why);
    if (!library) {
        error = "The library of class " + clsid.text() + " cannot be loaded: " + why;
        return om::kDllNotFound;
    }
    auto getClassObject =
        reinterpret_cast<GetClassObjectFunction>(library->symbol(kGetClassObjectEntry));
    if (!getClassObject) {
        error = path + " is no automation server: it has no " + kGetClassObjectEntry;
        return om::kDllNotFound;
    }
    void* factory = nullptr;
    // The library is asked for the IClassFactory interface. A success with a null pointer still
    // counts as a failure and is reported as kClassNotAvailable, while a failing code passes
    // through unchanged.
    const om::Hresult hr = getClassObject(&clsid, &om::kIidClassFactory, &factory);
    if (!om::succeeded(hr) || !factory) {
        error = path + " has no class " + clsid.text();
        return om::succeeded(hr) ? om::kClassNotAvailable : hr;
    }
    out = om::Ref<om::IClassFactory>::adopt(static_cast<om::IClassFactory*>(factory));
    return om::kOk;
}

om::Hresult RegistryObjectCreator::create(std::string_view classId, om::Ref<om::IDispatch>& out,
                                          std::string& error) {
    om::Guid clsid;
    om::Hresult hr = classIdOf(classId, clsid, error);
    if (!om::succeeded(hr))
        return hr;
    om::Ref<om::IClassFactory> factory;
    hr = classFactory(clsid, factory, error);
    if (!om::succeeded(hr))
        return hr;
    void* object = nullptr;
    hr = factory->CreateInstance(om::kIidDispatch, &object);
    // As in the factory step, a success without an object becomes kFail.
    if (!om::succeeded(hr) || !object) {
        error = "The object of class " + clsid.text() + " could not be created";
        return om::succeeded(hr) ? om::kFail : hr;
    }
    out = om::Ref<om::IDispatch>::adopt(static_cast<om::IDispatch*>(object));
    return om::kOk;
}

const om::TypeLibraryInfo* RegistryObjectCreator::typeLibrary(const om::Guid& libid,
                                                              std::string& error) {
    // Only version 1.0 is looked up, under the same 0\linux subkey that registerServer writes.
    const std::string key = "TypeLib\\" + libid.text() + "\\1.0\\" + kTypeLibraryFileSubkey;
    const std::string path = defaultText(store_, key);
    if (path.empty()) {
        error = "Type library not registered: " + libid.text();
        return nullptr;
    }
    std::string why;
    auto library = libraries_.open(path, why);
    if (!library) {
        error = "The type library " + libid.text() + " cannot be loaded: " + why;
        return nullptr;
    }
    auto entry = reinterpret_cast<TypeLibraryFunction>(library->symbol(kTypeLibraryEntry));
    const om::TypeLibraryInfo* info = entry ? entry() : nullptr;
    // The library's exported type library must carry the requested id, so a file registered under
    // the wrong id is refused.
    if (!info || !(info->libid == libid)) {
        error = path + " does not hold the type library " + libid.text();
        return nullptr;
    }
    return info;
}

} // namespace zk::automation
