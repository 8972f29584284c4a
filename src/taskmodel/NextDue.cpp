/*
 * Both functions scan the list by index. NextDueTask keeps the earliest launch among active
 * scheduled tasks; only a strictly earlier time replaces the current pick, so a tie goes to the
 * lower index. Null entries are skipped.
 */
#include "taskmodel/NextDue.h"

namespace zk {

TaskPtr NextDueTask(const ZKTaskList& list) {
    TaskPtr first;
    for (int i = 0; i < list.Count(); ++i) {
        TaskPtr task = list.TaskAt(i);
        if (task && task->Active && task->hasTrigger(Trigger::Scheduled) &&
            (!first || task->LaunchDateTime.value < first->LaunchDateTime.value))
            first = std::move(task);
    }
    return first;
}

int ActiveTaskCount(const ZKTaskList& list) {
    int active = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (const TaskPtr task = list.TaskAt(i); task && task->Active)
            ++active;
    return active;
}

} // namespace zk
