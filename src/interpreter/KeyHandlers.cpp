// SEND: keystrokes into whichever window has the focus.
#include "interpreter/StepHandlers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "interpreter/keys/ZKKeystrokeSender.h"
#include "taskmodel/StepLine.h"

namespace zk {
namespace {

StepResult sendStep(ZKTaskInterpreter& run, std::string parameters) {
    if (!run.Services.keyboard) {
        run.WriteLog("(!) SEND: no keyboard is available", kLogFailure);
        return StepResult::Failed;
    }
    // The sender is given PopParameter to take the parameter text apart, and each message it
    // reports is both posted as status and logged as a failure.
    ZKKeystrokeSender sender(*run.Services.keyboard, PopParameter);
    const int result =
        sender.RunSendStep(parameters, run.taskName(), [&](const std::string& message) {
            run.PostStatus(message);
            run.WriteLog(message, kLogFailure);
        });
    // Only a result of exactly 1 succeeds; any other value fails the step.
    return result == 1 ? StepResult::Succeeded : StepResult::Failed;
}

constexpr StepHandlerEntry kEntries[] = {{"SEND", sendStep}};

} // namespace

std::span<const StepHandlerEntry> keyHandlers() {
    return kEntries;
}

} // namespace zk
