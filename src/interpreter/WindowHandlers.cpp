// FOCUS and WAIT: top-level windows found by their whole title.
#include "interpreter/StepHandlers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/DesktopWindows.h"
#include "taskmodel/WaitStep.h"

#include <chrono>

namespace zk {
namespace {

StepResult focusStep(ZKTaskInterpreter& run, std::string title) {
    DesktopWindows* desktop = run.Services.desktop;
    const WindowHandle window = desktop ? desktop->findByTitle(title) : 0;
    if (!window) {
        run.WriteLog("(!) FOCUS: no window is titled \"" + title + "\"", kLogFailure);
        return StepResult::Failed;
    }
    if (!desktop->bringToForeground(window)) {
        run.WriteLog("(!) FOCUS: \"" + title + "\" did not come to the front", kLogFailure);
        return StepResult::Failed;
    }
    return StepResult::Succeeded;
}

// A WAIT that could never run sensibly (a check interval below 1 would spin
// without advancing its clock) is refused before it looks for any window.
StepResult waitStep(ZKTaskInterpreter& run, std::string parameters) {
    const WaitStepRead read = readWaitStep(parameters);
    if (!read.step) {
        run.WriteLog("(!) WAIT: " + read.problem.message, kLogFailure);
        return StepResult::Failed;
    }
    const WaitStep& p = *read.step;
    const long long seconds = p.seconds;

    DesktopWindows* desktop = run.Services.desktop;
    bool found = false;
    // Looks at 0, interval, 2 × interval … while less than the duration has
    // passed; the last sleep is not followed by another look.
    for (long long elapsed = 0; elapsed < seconds;) {
        const WindowHandle window = desktop ? desktop->findByTitle(p.title) : 0;
        found = window != 0;
        if (found && desktop->isVisible(window))
            break;
        if (!run.waitFor(std::chrono::seconds(p.interval)))
            return StepResult::Succeeded; // stopped: the run ends, no action is taken
        elapsed += p.interval;
    }
    if (found)
        return StepResult::Succeeded;
    switch (p.action) {
    case 0:
        run.ChainPending = true;
        run.ChainName = p.taskName;
        return StepResult::StopTask;
    case 1:
        return StepResult::Failed;
    default:
        return StepResult::Succeeded;
    }
}

constexpr StepHandlerEntry kEntries[] = {{"FOCUS", focusStep}, {"WAIT", waitStep}};

} // namespace

std::span<const StepHandlerEntry> windowHandlers() {
    return kEntries;
}

} // namespace zk
