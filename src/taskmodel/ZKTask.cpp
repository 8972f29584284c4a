/*
 * Implements the lookup of disabled steps, and the field-by-field copy that replaces the deleted
 * copy assignment; the copy leaves the target's list links untouched.
 */
#include "taskmodel/ZKTask.h"

#include <algorithm>

namespace zk {

ZKTask::ZKTask(DateTime now) : LaunchDateTime(now) {}

bool ZKTask::isStepDisabled(std::size_t position) const {
    // Positions are compared as text, so position 3 matches only an entry "3"; an entry such as
    // "03" never matches.
    const std::string text = std::to_string(position);
    return std::find(DisabledSteps.begin(), DisabledSteps.end(), text) != DisabledSteps.end();
}

void AssignTask(const ZKTask& source, ZKTask& target) {
    // Copying a task onto itself does nothing.
    if (&source == &target)
        return;
    target.TaskName = source.TaskName;
    target.LaunchDateTime = source.LaunchDateTime;
    target.Frequency = source.Frequency;
    target.Interval = source.Interval;
    target.IntervalType = source.IntervalType;
    target.Active = source.Active;
    target.Reserved = source.Reserved;
    target.LateFlags = source.LateFlags;
    target.TaskTriggers = source.TaskTriggers;
    // std::atomic cannot be copied, so the current value is read and stored.
    target.Running = source.Running.load();
    target.Holding = source.Holding;
    target.Steps = source.Steps;
    target.StepsReadCount = source.StepsReadCount;
    target.DisabledSteps = source.DisabledSteps;
    target.DisabledStepsReadCount = source.DisabledStepsReadCount;
    target.Details = source.Details;
    target.DetailsReadCount = source.DetailsReadCount;
    target.Events = source.Events;
    target.Hotkey = source.Hotkey;
    target.WindowName = source.WindowName;
}

} // namespace zk
