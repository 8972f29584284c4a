#pragma once
// The library's entries in the store's classes root (HKEY_CLASSES_ROOT). For each class C
// with name N and description D ("" is a key's default value):
//   CLSID\C                    = D
//   CLSID\C\InprocServer32     = the library file's full path
//   ZKOLE.N                    = D,  ZKOLE.N\Clsid = C
//   CLSID\C\ProgID             = ZKOLE.N
//   CLSID\C\Version            = "1.0"
//   CLSID\C\TypeLib            = the type library's id
// and for the type library L, version 1.0:
//   TypeLib\L\1.0              = its help string ("ZKOLE Library")
//   TypeLib\L\1.0\0\linux      = the library file's full path (it exports the type library
//                                as kTypeLibraryEntry)

#include "platform/ObjectModel.h"

#include <string>

namespace zk {
class RegistryStore;
}

namespace zk::automation {

// "ZKOLE.Task": the type library's name, a dot and the class name.
std::string progIdOf(const om::TypeLibraryInfo& library, const om::ClassInfo& info);
// "TypeLib\{L}\1.0".
std::string typeLibraryKey(const om::TypeLibraryInfo& library);
inline constexpr const char* kTypeLibraryFileSubkey = "0\\linux";

// Writes every entry; false when the store refuses one (what was written stays).
bool registerServer(RegistryStore& store, const om::TypeLibraryInfo& library,
                    const std::string& libraryPath);
// Deletes the entries in the order they depend on each other: per class the TypeLib and
// Version keys, the ProgID key, the program identifier's Clsid key and the program
// identifier, InprocServer32, the class key; then the type library's version (and its id
// key once no version is left). Entries already absent are no failure.
bool unregisterServer(RegistryStore& store, const om::TypeLibraryInfo& library);

} // namespace zk::automation
