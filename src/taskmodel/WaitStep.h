#pragma once
// The WAIT step's parameter text, read at its fixed places:
//   "title",duration,unit,interval,action,"task"
// Shared by the interpreter, which runs the step, and the task-file checker,
// which flags a step that could never run sensibly.

#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct WaitStep {
    std::string title;
    int seconds = 0;      // the duration, minutes already turned into seconds
    int interval = 0;     // seconds between two looks
    int action = 0;       // 0 start taskName, 1 stop the task (fail), 2 go on
    std::string taskName; // meaningful for action 0
};

struct WaitStepProblem {
    std::string message; // e.g. "the check interval must be 1 or more, got \"0\""
};

// Reads and checks a WAIT parameter text. A problem is a number that is not
// one, a unit other than 0 (seconds) or 1 (minutes), a check interval below 1
// (the step would never advance its clock), an action outside 0..2, or the
// action "start this task" without a task name.
struct WaitStepRead {
    std::optional<WaitStep> step;
    WaitStepProblem problem; // set when step is empty
};
WaitStepRead readWaitStep(std::string_view parameters);

} // namespace zk
