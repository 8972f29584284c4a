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
StepHandler findStepHandler(std::string_view keyword);

// The groups.
std::span<const StepHandlerEntry> loopHandlers();
std::span<const StepHandlerEntry> localFileHandlers();
std::span<const StepHandlerEntry> programHandlers();
std::span<const StepHandlerEntry> systemHandlers();
std::span<const StepHandlerEntry> windowHandlers();
std::span<const StepHandlerEntry> keyHandlers();
std::span<const StepHandlerEntry> userHandlers();
std::span<const StepHandlerEntry> ftpHandlers();
std::span<const StepHandlerEntry> mailHandlers();
std::span<const StepHandlerEntry> scriptHandlers();

} // namespace zk
