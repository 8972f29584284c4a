/*
 * Builds the member table of ITask once and keeps it for the life of the program. addProperty adds
 * a get entry for each property, plus a put entry with the same dispid unless the property is
 * read-only. addMethod adds one entry per method, with its parameter list. The table follows the
 * order in which entries are pushed, not dispid order. The interface carries its name, the GUID
 * parsed from kIidTaskText and a help text.
 */
#include "automation/task/TaskInterface.h"

namespace zk::automation {

namespace {

using om::MemberInfo;
using om::ParamInfo;
using om::VarType;

// Text values travel as Variants, numbers as 32-bit integers.
constexpr VarType kText = VarType::Variant;
constexpr VarType kNumber = VarType::Long;

// The put entry returns Void and takes a single "Value" parameter of the property's own type.
void addProperty(std::vector<MemberInfo>& members, const char* name, std::int32_t dispid,
                 VarType type, const char* help, bool writable = true) {
    members.push_back({name, dispid, om::kInvokePropertyGet, type, {}, help});
    if (writable)
        members.push_back({name,
                           dispid,
                           om::kInvokePropertyPut,
                           VarType::Void,
                           {ParamInfo{"Value", type}},
                           help});
}

void addMethod(std::vector<MemberInfo>& members, const char* name, std::int32_t dispid,
               VarType result, std::vector<ParamInfo> params, const char* help) {
    members.push_back({name, dispid, om::kInvokeMethod, result, std::move(params), help});
}

om::InterfaceInfo buildTaskInterface() {
    namespace id = TaskDispid;
    std::vector<MemberInfo> m;
    // Every method that addresses one step shares this parameter.
    const ParamInfo stepNo{"StepNo", kNumber};
    addProperty(m, "TaskName", id::TaskName, kText, "The task's name");
    addProperty(m, "LaunchDate", id::LaunchDate, kText, "The launch date");
    addProperty(m, "LaunchTime", id::LaunchTime, kText, "The launch time");
    addProperty(m, "Frequency", id::Frequency, kNumber, "0 once, 1 repeating");
    addProperty(m, "Interval", id::Interval, kNumber, "Number of interval units between launches");
    addProperty(m, "IntervalType", id::IntervalType, kNumber, "The interval unit, 0 to 10");
    addProperty(m, "RunLate", id::RunLate, kNumber, "What to do when the task is late, 0 to 2");
    addProperty(m, "ScheduleLate", id::ScheduleLate, kNumber,
                "How to reschedule a late task, 0 to 2");
    addProperty(m, "Active", id::Active, kNumber, "0 stops the task after the script");
    addProperty(m, "TaskTriggers", id::TaskTriggers, kNumber, "The triggers bit set");
    addProperty(m, "Hotkey", id::Hotkey, kText, "The hotkey text");
    addProperty(m, "WindowName", id::WindowName, kText, "The window that triggers the task");
    addProperty(m, "TaskData", id::TaskData, kText, "The whole task as lines of text");
    // StepCount and FrequencyString get no put entry, so scripts can only read them.
    addProperty(m, "StepCount", id::StepCount, kNumber, "Number of steps", false);
    addMethod(m, "GetTaskStep", id::GetTaskStep, kText, {stepNo}, "The whole step line");
    addMethod(m, "GetStepCommand", id::GetStepCommand, kText, {stepNo}, "The step's command");
    addMethod(m, "GetStepParamCount", id::GetStepParamCount, kNumber, {stepNo},
              "Number of the step's parameters");
    addMethod(m, "SetTaskStep", id::SetTaskStep, VarType::Void, {stepNo, {"NewAction", kText}},
              "Replaces the step by a step line");
    addMethod(m, "GetStepParameter", id::GetStepParameter, kText, {stepNo, {"Parameter", kNumber}},
              "One parameter of the step, counted from 0");
    addMethod(m, "AppendTaskStep", id::AppendTaskStep, VarType::Void, {{"Action", kText}},
              "Adds a step line at the end");
    addMethod(m, "InsertTaskStep", id::InsertTaskStep, VarType::Void,
              {{"Before", kNumber}, {"Action", kText}}, "Inserts a step line before a step");
    addMethod(m, "DeleteTaskStep", id::DeleteTaskStep, VarType::Void, {stepNo}, "Removes a step");
    addMethod(m, "GetStepStatus", id::GetStepStatus, kNumber, {stepNo},
              "1 enabled, 0 switched off");
    addMethod(m, "SetStepStatus", id::SetStepStatus, VarType::Void, {stepNo, {"Status", kNumber}},
              "Switches a step on (not 0) or off (0)");
    addProperty(m, "Details", id::Details, kText, "The task's description lines");
    addProperty(m, "FrequencyString", id::FrequencyString, kText, "The schedule as text", false);
    addProperty(m, "Events", id::Events, kNumber, "The system events bit set");
    addMethod(m, "ClearSteps", id::ClearSteps, VarType::Void, {}, "Removes all steps");
    addMethod(m, "LoadFromFile", id::LoadFromFile, VarType::Void, {{"FileName", kText}},
              "Reads the task from a file");
    addMethod(m, "SaveToFile", id::SaveToFile, VarType::Void, {{"FileName", kText}},
              "Writes the task to a file");
    // The GUID is parsed from the text rather than read from kIidTask, for the load-order reason
    // given beside the constants. The text is a fixed constant, so the optional is dereferenced
    // directly.
    return {"ITask", *om::Guid::parse(kIidTaskText), "Dispatch interface for Task Object",
            std::move(m)};
}

} // namespace

const om::InterfaceInfo& taskInterfaceInfo() {
    // A function-local static is built on the first call, and C++ guarantees that this happens
    // only once even with several threads.
    static const om::InterfaceInfo info = buildTaskInterface();
    return info;
}

} // namespace zk::automation
