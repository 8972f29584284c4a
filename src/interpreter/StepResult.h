#pragma once

namespace zk {

// What a step handler reports.
enum class StepResult {
    Failed = 0,    // the task ends as failed
    Succeeded = 1, // go on with the next step
    StopTask = 2,  // succeeded, and the task stops here
};

} // namespace zk
