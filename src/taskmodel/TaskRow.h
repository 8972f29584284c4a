#pragma once
// One row of the task list as the programs show it: the texts of its cells,
// "N/A" where the task has no value for a column.

#include "taskmodel/ZKTask.h"

#include <string>

namespace zk {

struct TaskRow {
    std::string name;
    std::string hotkey;    // shortcut text, when the hotkey trigger is set
    std::string nextTime;  // when the schedule trigger is set
    std::string nextDate;  // "mm/dd/yyyy", when the schedule trigger is set
    std::string frequency; // when the schedule trigger is set
    std::string status;    // "Running", "Holding", "Active" or "Inactive"
};

inline constexpr const char* kNotApplicable = "N/A";

// isRunning: the task's name is among the running marks.
TaskRow makeTaskRow(const ZKTask& task, bool isRunning);

} // namespace zk
