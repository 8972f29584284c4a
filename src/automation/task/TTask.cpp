/*
 * Holds one task as a TaskContent record together with the task-data lines derived from it, and
 * serves the task interface by splitting each call into property gets, puts and methods. A change
 * to the record rebuilds taskData_ through writeTaskData, stamped with the clock's current time.
 * Setting TaskData or loading a file does the reverse: it replaces the lines and parses them back
 * into the record. Steps are addressed by zero-based number and checked against the step list
 * before any access. The clock is passed in, so create uses the system clock while other callers
 * can supply their own.
 */
#include "automation/task/TTask.h"

#include "automation/task/TaskDateText.h"
#include "automation/task/TaskInterface.h"
#include "taskmodel/AtomicFile.h"
#include "taskmodel/Schedule.h"
#include "taskmodel/TaskRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zk::automation {

namespace {

// Every failure in this file reports kUnexpected with a readable description.
[[noreturn]] void fail(std::string description) {
    throw AutomationError{om::kUnexpected, std::move(description)};
}

// One task data line per field: a line break inside a value would shift every line after it
// and break the task when the launcher reads it back.
std::string singleLine(const om::Variant& value, const char* what) {
    std::string text = textOf(value);
    if (text.find_first_of("\r\n") != std::string::npos)
        fail(std::string(what) + " cannot contain a line break");
    return text;
}

// The whole file, or a description of why it cannot be read (a folder reads as an error, not
// as an empty task).
std::string readTaskFile(const std::string& path) {
    // Opened in binary mode, so line ends reach splitLines unchanged.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        fail("Cannot read the file \"" + path + "\": " + std::strerror(error));
    }
    std::string text;
    char buffer[8192];
    std::size_t n = 0;
    // Reads in 8 KiB blocks until fread returns 0, at end of file or on an error.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    // ferror tells a read error from end of file, and errno is taken before fclose can overwrite
    // it.
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed)
        fail("Cannot read the file \"" + path + "\": " + std::strerror(error));
    return text;
}

std::string frequencyString(const TaskContent& task) {
    // With frequency 0 the interval type is not checked. Otherwise only types 0 to 10 are
    // formatted, so type 11 gives "Unknown Interval Type".
    if (task.frequency != 0 && (task.intervalType < 0 || task.intervalType > 10))
        return "Unknown Interval Type";
    // Only the three schedule fields are copied into a ZKTask for FrequencyText.
    ZKTask schedule;
    schedule.Frequency = task.frequency;
    schedule.Interval = task.interval;
    schedule.IntervalType = task.intervalType;
    return FrequencyText(schedule);
}

} // namespace

const Clock& TTask::systemClock() {
    // One process-wide clock, shared by every TTask made through create.
    static const SystemClock clock;
    return clock;
}

const om::ClassInfo& TTask::classInfo() {
    static const om::ClassInfo info{"Task", *om::Guid::parse(kClsidTaskText), "Zentrik Task Object",
                                    &taskInterfaceInfo()};
    return info;
}

om::IDispatch* TTask::create(const AutomationServices&) {
    return new TTask(systemClock());
}

// A new task takes the current time as its launch date and time; taskData_ stays empty until the
// first change.
TTask::TTask(const Clock& clock) : AutomationObject(taskInterfaceInfo()), clock_(clock) {
    const DateTime now = clock_.now();
    task_.launchDate = formatDateAndTime(now);
    task_.launchTime = formatLongTime(now);
}

void TTask::changed() {
    // Rebuilds all the data lines from the record on every change.
    taskData_ = writeTaskData(task_, clock_.now());
}

void TTask::readTaskDataLines(std::vector<std::string> lines) {
    // The lines are kept exactly as given and also parsed into task_.
    taskData_ = std::move(lines);
    readTaskData(taskData_, task_);
}

TTaskStep& TTask::step(const om::Variant& stepNo) {
    const std::int32_t no = longOf(stepNo);
    // Checked before indexing: with 3 steps, numbers 0 to 2 pass, while 3 or -1 fail with the step
    // count in the message.
    if (no < 0 || static_cast<std::size_t>(no) >= task_.steps.size())
        fail("Step " + std::to_string(no) + " does not exist: the task has " +
             std::to_string(task_.steps.size()) + " steps");
    return task_.steps[static_cast<std::size_t>(no)];
}

void TTask::invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                         om::Variant& result) {
    if (member.kind == om::kInvokePropertyGet)
        getProperty(member.dispid, result);
    else if (member.kind == om::kInvokePropertyPut)
        putProperty(member.dispid, args.back());
    else
        callMethod(member.dispid, args, result);
}

void TTask::getProperty(std::int32_t dispid, om::Variant& result) const {
    namespace id = TaskDispid;
    switch (dispid) {
    case id::TaskName:
        result = task_.name;
        break;
    case id::LaunchDate:
        result = task_.launchDate;
        break;
    case id::LaunchTime:
        result = task_.launchTime;
        break;
    case id::Frequency:
        result = task_.frequency;
        break;
    case id::Interval:
        result = task_.interval;
        break;
    case id::IntervalType:
        result = task_.intervalType;
        break;
    case id::RunLate:
        result = task_.runLate;
        break;
    case id::ScheduleLate:
        result = task_.scheduleLate;
        break;
    case id::Active:
        result = task_.active;
        break;
    case id::TaskTriggers:
        result = task_.triggers;
        break;
    case id::Hotkey:
        result = task_.hotkey;
        break;
    case id::WindowName:
        result = task_.windowName;
        break;
    case id::TaskData:
        // Returns the stored lines rather than a fresh build, so it shows the last change or read.
        result = joinLines(taskData_);
        break;
    case id::StepCount:
        result = static_cast<std::int32_t>(task_.steps.size());
        break;
    case id::Details:
        result = joinLines(task_.details);
        break;
    case id::FrequencyString:
        result = frequencyString(task_);
        break;
    case id::Events:
        result = task_.events;
        break;
    }
}

void TTask::putProperty(std::int32_t dispid, const om::Variant& value) {
    namespace id = TaskDispid;
    switch (dispid) {
    case id::TaskName:
        task_.name = singleLine(value, "The task name");
        break;
    case id::LaunchDate:
        task_.launchDate = singleLine(value, "The launch date");
        break;
    case id::LaunchTime:
        task_.launchTime = singleLine(value, "The launch time");
        break;
    case id::Frequency:
        task_.frequency = longOf(value);
        break;
    case id::Interval:
        task_.interval = longOf(value);
        break;
    case id::IntervalType:
        task_.intervalType = longOf(value);
        break;
    case id::RunLate:
        task_.runLate = longOf(value);
        // Putting a value clears the matching unset flag; RunLate and ScheduleLate are the only
        // fields that track this.
        task_.runLateUnset = false;
        break;
    case id::ScheduleLate:
        task_.scheduleLate = longOf(value);
        task_.scheduleLateUnset = false;
        break;
    case id::Active:
        task_.active = longOf(value);
        break;
    case id::TaskTriggers:
        task_.triggers = longOf(value);
        break;
    case id::Hotkey:
        task_.hotkey = singleLine(value, "The hotkey");
        break;
    case id::WindowName:
        task_.windowName = singleLine(value, "The window name");
        break;
    case id::Details:
        // Details is the one multi-line field, so it is split into lines instead of being rejected
        // for line breaks.
        task_.details = splitLines(textOf(value));
        break;
    case id::Events:
        task_.events = longOf(value);
        break;
    case id::TaskData:
        // A read rebuilds nothing: TaskData returns what was read until the next change.
        readTaskDataLines(splitLines(textOf(value)));
        // Returns rather than breaking, so changed() does not overwrite the lines just read.
        return;
    }
    // Every other put rebuilds the data lines from the updated record.
    changed();
}

void TTask::callMethod(std::int32_t dispid, std::vector<om::Variant>& args, om::Variant& result) {
    namespace id = TaskDispid;
    switch (dispid) {
    case id::GetTaskStep:
        // The getter methods return early, so reading a step never rebuilds the data.
        result = step(args[0]).joined();
        return;
    case id::GetStepCommand:
        result = step(args[0]).command;
        return;
    case id::GetStepParamCount:
        result = static_cast<std::int32_t>(step(args[0]).parameters.size());
        return;
    case id::GetStepParameter: {
        const TTaskStep& s = step(args[0]);
        const std::int32_t no = longOf(args[1]);
        // Parameters are zero-based, with the same kind of range check as steps.
        if (no < 0 || static_cast<std::size_t>(no) >= s.parameters.size())
            fail("Parameter " + std::to_string(no) + " does not exist: the step has " +
                 std::to_string(s.parameters.size()) + " parameters");
        result = s.parameters[static_cast<std::size_t>(no)];
        return;
    }
    case id::GetStepStatus:
        result = static_cast<std::int32_t>(step(args[0]).status);
        return;
    case id::SaveToFile: {
        const std::string path = textOf(args[0]);
        // Writes taskData_ as it stands, which is empty for a new task until its first change.
        if (auto why = writeFileAtomically(path, joinLines(taskData_)))
            fail("Cannot write the file \"" + path + "\": " + *why);
        return;
    }
    case id::LoadFromFile: {
        // Replaces both the record and the lines from the file, and returns before changed() as a
        // TaskData put does.
        readTaskDataLines(splitLines(readTaskFile(textOf(args[0]))));
        return;
    }
    case id::SetTaskStep: {
        TTaskStep& s = step(args[0]);
        assignStepLine(s, singleLine(args[1], "A step line"));
        break;
    }
    case id::AppendTaskStep:
        task_.steps.push_back(makeTaskStep(singleLine(args[0], "A step line")));
        break;
    case id::InsertTaskStep: {
        const std::int32_t before = longOf(args[0]);
        // before may equal the step count, which appends: with 3 steps, 0 to 3 are valid.
        if (before < 0 || static_cast<std::size_t>(before) > task_.steps.size())
            fail("Cannot insert before step " + std::to_string(before) + ": the task has " +
                 std::to_string(task_.steps.size()) + " steps");
        // The line is checked for line breaks before the vector changes, so a failed insert leaves
        // the steps as they were.
        TTaskStep s = makeTaskStep(singleLine(args[1], "A step line"));
        task_.steps.insert(task_.steps.begin() + before, std::move(s));
        break;
    }
    case id::DeleteTaskStep: {
        TTaskStep& s = step(args[0]);
        // The step's index is recovered from its address, which reuses step()'s range check.
        task_.steps.erase(task_.steps.begin() + (&s - task_.steps.data()));
        break;
    }
    case id::SetStepStatus: {
        TTaskStep& s = step(args[0]);
        // Any nonzero status is stored as 1.
        s.status = longOf(args[1]) != 0 ? 1 : 0;
        break;
    }
    case id::ClearSteps:
        task_.steps.clear();
        break;
    }
    // The editing methods end here, so the data lines follow the new steps.
    changed();
}

} // namespace zk::automation
