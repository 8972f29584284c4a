#pragma once
// Numbers inside step lines are read strictly; a handler that meets a bad
// one fails its step with a log line naming the step, never an exception.

#include <optional>
#include <string>

namespace zk {

class ZKTaskInterpreter;

// The value of text as a whole number; otherwise logs "(!) KEYWORD: expected
// what, got "text"" at the error level and returns nullopt.
std::optional<int> readStepNumber(ZKTaskInterpreter& run, const char* keyword, const char* what,
                                  const std::string& text);

} // namespace zk
