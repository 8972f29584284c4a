/*
 * Builds one displayed row of the task list from a task: the hotkey and schedule cells are filled
 * only when the matching trigger is set, and the others stay N/A.
 */
#include "taskmodel/TaskRow.h"

#include "taskmodel/Hotkey.h"
#include "taskmodel/Schedule.h"

namespace zk {

TaskRow makeTaskRow(const ZKTask& task, bool isRunning) {
    TaskRow row{task.TaskName, kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable, {}};
    if (task.hasTrigger(Trigger::Hotkey))
        row.hotkey = hotkeyShortcutText(task.Hotkey);
    if (task.hasTrigger(Trigger::Scheduled)) {
        row.nextTime = formatLongTime(task.LaunchDateTime);
        row.nextDate = formatShortDate(task.LaunchDateTime);
        row.frequency = FrequencyText(task);
    }
    // Running takes precedence over Holding, and Holding over Active.
    row.status = isRunning      ? "Running"
                 : task.Holding ? "Holding"
                 : task.Active  ? "Active"
                                : "Inactive";
    return row;
}

} // namespace zk
