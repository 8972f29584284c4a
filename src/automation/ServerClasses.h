#pragma once
// The library's creatable classes and its type library. Each class has its description (the
// ClassInfo: name, class id, help string, default interface) and the function that makes a
// new object of it; the type library lists the classes and their default interfaces in the
// order of this table.

#include "automation/AutomationServices.h"
#include "platform/ObjectModel.h"

#include <span>

namespace zk::automation {

// A new object with one reference held by the caller. Throws AutomationError when it cannot
// be made.
using CreateObjectFunction = om::IDispatch* (*)(const AutomationServices& services);

struct ServerClass {
    const om::ClassInfo* info = nullptr;
    CreateObjectFunction create = nullptr;
};

std::span<const ServerClass> serverClasses();

// "ZKOLE", version 1.0, locale 0x409: the classes of serverClasses() and their interfaces.
const om::TypeLibraryInfo& typeLibrary();

} // namespace zk::automation
