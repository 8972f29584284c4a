// FOCUS and WAIT: top-level windows found by their whole title.
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/DesktopWindows.h"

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

// The WAIT parameters sit at fixed places: "title",duration,unit,interval,action,"task"
struct WaitParameters {
    std::string title;
    std::string duration, unit, interval, action, taskName;
};

WaitParameters readWait(const std::string& text) {
    WaitParameters p;
    std::size_t pos = text.empty() ? 0 : 1; // the opening quote
    auto upTo = [&](char stop) {
        const std::size_t end = std::min(text.find(stop, pos), text.size());
        std::string field =
            text.substr(std::min(pos, text.size()), end - std::min(pos, text.size()));
        pos = end + 1;
        return field;
    };
    p.title = upTo('"');
    ++pos; // the comma after the closing quote
    p.duration = upTo(',');
    p.unit = upTo(',');
    p.interval = upTo(',');
    p.action = upTo(',');
    if (pos < text.size()) {
        const std::string rest = text.substr(pos);
        p.taskName = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string();
    }
    return p;
}

StepResult waitStep(ZKTaskInterpreter& run, std::string parameters) {
    const WaitParameters p = readWait(parameters);
    const auto duration = readStepNumber(run, "WAIT", "how long to wait", p.duration);
    const auto interval =
        duration ? readStepNumber(run, "WAIT", "the check interval", p.interval) : std::nullopt;
    const auto action =
        interval ? readStepNumber(run, "WAIT", "the action", p.action) : std::nullopt;
    if (!action)
        return StepResult::Failed;
    const long long seconds = p.unit == "1" ? *duration * 60LL : *duration;

    DesktopWindows* desktop = run.Services.desktop;
    bool found = false;
    // Looks at 0, interval, 2 × interval … while less than the duration has
    // passed; the last sleep is not followed by another look.
    for (long long elapsed = 0; elapsed < seconds;) {
        const WindowHandle window = desktop ? desktop->findByTitle(p.title) : 0;
        found = window != 0;
        if (found && desktop->isVisible(window))
            break;
        if (!run.waitFor(std::chrono::seconds(*interval)))
            return StepResult::Succeeded; // stopped: the run ends, no action is taken
        elapsed += *interval;
    }
    if (found)
        return StepResult::Succeeded;
    switch (*action) {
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
