#include "taskmodel/TaskRow.h"

#include "taskmodel/Hotkey.h"
#include "taskmodel/Schedule.h"

namespace zk {

TaskRow MakeTaskRow(const ZKTask& task, bool isRunning) {
    TaskRow row{task.TaskName, kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable, {}};
    if (task.HasTrigger(Trigger::Hotkey))
        row.hotkey = HotkeyShortcutText(task.Hotkey);
    if (task.HasTrigger(Trigger::Scheduled)) {
        row.nextTime = FormatLongTime(task.LaunchDateTime);
        row.nextDate = FormatShortDate(task.LaunchDateTime);
        row.frequency = FrequencyText(task);
    }
    row.status = isRunning ? "Running" : task.Holding ? "Holding" : task.Active ? "Active" : "Inactive";
    return row;
}

} // namespace zk
