#pragma once
// The content of a Task object and its task data text: one task as the lines of a task-file
// record, which the script step hands over and takes back. The object's view differs from the
// task file's reader (taskmodel/TaskRecord) on purpose: it is lenient (a missing line reads as
// empty, a number that does not convert takes a default), keeps the reserved and running
// values as text, writes the launch moment from its two texts, and reads the launch line in
// the program's short date form as well as in the task file's own form.

#include "automation/task/TaskStep.h"
#include "taskmodel/DateTime.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zk::automation {

struct TaskContent {
    std::string name;
    std::string launchDate; // short date, or date and time
    std::string launchTime; // long time
    std::int32_t frequency = 0;
    std::int32_t interval = 0;
    std::int32_t intervalType = 0;
    std::int32_t recordActive = 0; // the record's active flag, carried through
    std::string reserved = "0";
    std::int32_t runLate = 0;      // 0..2
    std::int32_t scheduleLate = 0; // 0..2
    // Set when the flags read had no bit of that group, and cleared when a script sets the
    // choice: such a group is written back without a bit instead of as choice 0.
    bool runLateUnset = false;
    bool scheduleLateUnset = false;
    std::string running = "0";
    std::int32_t active = 0; // the record's holding flag: a script's "go on" signal
    std::int32_t triggers = 0;
    std::int32_t events = 0;
    std::string hotkey;
    std::string windowName;
    std::vector<TTaskStep> steps;
    std::vector<std::string> details;
};

// The late flags of the record: run-late choice 0, 1, 2 as 1, 2, 4 plus schedule-late choice
// 0, 1, 2 as 8, 16, 32; a choice outside 0..2 adds nothing.
std::int32_t lateFlagsOf(std::int32_t runLate, std::int32_t scheduleLate);
std::int32_t lateFlagsOf(const TaskContent& task);
// The choices back from the flags; the highest bit of each group wins.
std::pair<std::int32_t, std::int32_t> lateChoicesOf(std::int32_t lateFlags);

// The task data lines of the content. The launch line is written in the task file's form from
// the launch date and time texts, or from `now` when they do not name a moment.
std::vector<std::string> writeTaskData(const TaskContent& task, DateTime now);

// Reads task data lines into the content. Throws AutomationError when the launch date or time
// does not convert or a switched-off index names no step; the fields read before stay.
void readTaskData(const std::vector<std::string>& lines, TaskContent& task);

} // namespace zk::automation
