#pragma once
// The entry points that an automation server library exports (C names, so that any loader
// finds them by name), and their signatures as a loader calls them.

#include "platform/ObjectModel.h"

namespace zk::automation {

// The class factory of class `clsid`, answering `iid`, into *out.
inline constexpr const char* kGetClassObjectEntry = "DllGetClassObject";
using GetClassObjectFunction = om::Hresult (*)(const om::Guid* clsid, const om::Guid* iid,
                                               void** out);
// kOk when no object of the library lives and no factory is locked, else kFalse.
inline constexpr const char* kCanUnloadNowEntry = "DllCanUnloadNow";
using CanUnloadNowFunction = om::Hresult (*)();
// Writes or removes the library's entries in the store's classes root.
inline constexpr const char* kRegisterServerEntry = "DllRegisterServer";
inline constexpr const char* kUnregisterServerEntry = "DllUnregisterServer";
using RegisterServerFunction = om::Hresult (*)();
// The library's type library; owned by the library, valid while it is loaded.
inline constexpr const char* kTypeLibraryEntry = "DllGetTypeLibrary";
using TypeLibraryFunction = const om::TypeLibraryInfo* (*)();

// What the registration entry points return when the store refuses a write
// (SELFREG_E_CLASS).
inline constexpr om::Hresult kRegistrationFailed = int32_t(0x80040201);

} // namespace zk::automation
