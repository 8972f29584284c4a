/*
 * Builds the table of creatable classes once, as a function-local static, and derives the type
 * library from that table. The type library takes each class's description and default interface
 * in table order, so adding an entry to the array is enough to list the class and its interface in
 * the library.
 */
#include "automation/ServerClasses.h"

#include "automation/TZKAction.h"
#include "automation/TZKSystem.h"

#include <array>

namespace zk::automation {

std::span<const ServerClass> serverClasses() {
    static const std::array classes = {
        ServerClass{&TZKSystem::classInfo(), &TZKSystem::create},
        ServerClass{&TZKAction::classInfo(), &TZKAction::create},
    };
    return classes;
}

const om::TypeLibraryInfo& typeLibrary() {
    static const om::TypeLibraryInfo library = [] {
        om::TypeLibraryInfo lib;
        lib.name = "ZKOLE";
        lib.libid = *om::Guid::parse("{1136E490-2285-11D2-B65D-00A0C9B805AB}");
        lib.help = "ZKOLE Library";
        lib.majorVersion = 1;
        lib.minorVersion = 0;
        lib.locale = 0x409;
        // Each entry adds one interface and one class, so both lists follow the same table order.
        for (const ServerClass& entry : serverClasses()) {
            lib.interfaces.push_back(entry.info->defaultInterface);
            lib.classes.push_back(entry.info);
        }
        return lib;
    }();
    return library;
}

} // namespace zk::automation
