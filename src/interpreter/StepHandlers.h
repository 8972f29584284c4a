#pragma once
// The table from keyword to step handler. Each handler group contributes its
// entries; the dispatcher looks keywords up exactly, case included.

#include "interpreter/StepResult.h"

#include <span>
#include <string>
#include <string_view>

namespace zk {

class ZKTaskInterpreter;

using StepHandler = StepResult (*)(ZKTaskInterpreter& run, std::string parameters);

struct StepHandlerEntry {
    std::string_view keyword;
    StepHandler handler;
};

// nullptr for a keyword without a handler.
StepHandler FindStepHandler(std::string_view keyword);

// The groups.
std::span<const StepHandlerEntry> LoopHandlers();
std::span<const StepHandlerEntry> LocalFileHandlers();
std::span<const StepHandlerEntry> ProgramHandlers();
std::span<const StepHandlerEntry> SystemHandlers();

} // namespace zk
