#pragma once
// Checks one step line against its command's grammar, as `zkctl check` does
// for every step of a task file: the keyword, the parameter list as the
// writers compose it, and what the handler will read back from it.

#include <string>
#include <string_view>
#include <vector>

namespace zk::tools {

struct Finding {
    bool error = true; // false: a warning, the step runs but likely not as meant
    std::string message;
};

std::vector<Finding> checkStepLine(std::string_view line);

} // namespace zk::tools
