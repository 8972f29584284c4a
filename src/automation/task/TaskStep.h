#pragma once
// One step of a Task object: its status, its command and its parameters as a script reads
// them, and the line it came from.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

struct TTaskStep {
    std::uint8_t status = 1; // 1 enabled, 0 switched off
    std::string command;
    std::vector<std::string> parameters;
    // The step line exactly as it was given. It is what the step writes back, because the
    // split below trims blanks and keystroke or title texts would lose theirs in a re-join.
    std::string line;

    // The step as one line, for GetTaskStep and the task data.
    const std::string& joined() const { return line; }
};

// Replaces the step's command, parameters and line by those of `line`; the status stays.
// The command is the text before the first colon (empty without a colon). Parameters are
// separated by commas and trimmed; a quoted value keeps its quotes and may hold commas; an
// empty parameter text gives one empty parameter.
void assignStepLine(TTaskStep& step, std::string_view line);

// A new enabled step from a step line.
TTaskStep makeTaskStep(std::string_view line);

} // namespace zk::automation
