#pragma once
// Creating objects of registered classes: a ProgID leads through the store's classes root to
// its class id, the class id to the library file (InprocServer32); the library is loaded
// (once per process), its DllGetClassObject gives the class factory, and the factory makes
// the object, asked for IDispatch.

#include "platform/ObjectModel.h"

#include <string>
#include <string_view>

namespace zk {
class RegistryStore;
class SharedLibraries;
} // namespace zk

namespace zk::automation {

class RegistryObjectCreator final : public om::ObjectCreator {
public:
    RegistryObjectCreator(RegistryStore& store, SharedLibraries& libraries);

    // kInvalidProgId for a class id text that is not one or a ProgID that is not registered,
    // kClassNotRegistered for a class id without a library, kDllNotFound when the library
    // cannot be loaded or lacks the entry point, or what the library's factory answers;
    // `error` says which and why.
    om::Hresult create(std::string_view classId, om::Ref<om::IDispatch>& out,
                       std::string& error) override;
    // The class id that a ProgID or a class id text names.
    om::Hresult classIdOf(std::string_view classId, om::Guid& clsid, std::string& error);
    om::Hresult classFactory(const om::Guid& clsid, om::Ref<om::IClassFactory>& out,
                             std::string& error);
    // The registered type library of that id and version 1.0 (what an object browser shows),
    // or nullptr with `error`.
    const om::TypeLibraryInfo* typeLibrary(const om::Guid& libid, std::string& error);

private:
    RegistryStore& store_;
    SharedLibraries& libraries_;
};

} // namespace zk::automation
