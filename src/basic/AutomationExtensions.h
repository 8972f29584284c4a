#pragma once
// The three automation objects that a SCRIPT step attaches to its script, and the script
// editor to every script it runs: the task as "CurrentTask.", the system object as "Zentrik."
// and the action object as "Action.". Hosts attach them through attachAutomationObjects, so a
// script sees the same objects wherever it runs.

#include "platform/ObjectModel.h"

#include <span>
#include <string>

namespace basic {

class ScriptControl;

struct AutomationExtension {
    const char* name;       // the extension name scripts write: "CurrentTask."
    const char* classId;    // the class it is made from
    const char* objectName; // the name without its dot: "CurrentTask"
};

// CurrentTask., Zentrik., Action., in that order.
std::span<const AutomationExtension> automationExtensions();

struct AutomationObjects {
    zk::om::Ref<zk::om::IDispatch> task;
    zk::om::Ref<zk::om::IDispatch> system;
    zk::om::Ref<zk::om::IDispatch> action;
};

// Creates the three objects and attaches them to `control`. False, with nothing attached and
// `error` saying why, when one of them cannot be made (no creator, library not registered).
bool attachAutomationObjects(ScriptControl& control, zk::om::ObjectCreator* creator,
                             AutomationObjects& objects, std::string& error);

} // namespace basic
