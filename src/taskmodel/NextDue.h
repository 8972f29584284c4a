#pragma once
// The task that the schedule will launch first: what the tray's tip and
// `zkctl status` tell the user.

#include "taskmodel/ZKTaskList.h"

namespace zk {

// The active scheduled task with the earliest launch time; nullptr when none.
TaskPtr NextDueTask(const ZKTaskList& list);

// How many tasks of the list are active.
int ActiveTaskCount(const ZKTaskList& list);

} // namespace zk
