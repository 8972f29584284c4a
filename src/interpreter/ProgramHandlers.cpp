// START, OPEN and PRINT: programs and documents. They report success even
// when nothing could be started (callers rely on that), but such a failure
// is logged as an error.
#include "taskmodel/ArgumentSplitter.h"
#include "interpreter/LocalPath.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/DesktopWindows.h"
#include "platform/ProcessLauncher.h"
#include "taskmodel/StepLine.h"

namespace zk {
namespace {

// How long a started program's first window is waited for to give it its state.
constexpr std::chrono::seconds kFirstWindowWait{15};

std::string strip(const std::string& text) {
    return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

StepResult startStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::string commandLine = PopParameter(parameters);
    const std::string argumentText = PopParameter(parameters);
    const auto state = readStepNumber(run, "START", "the window state", PopParameter(parameters));
    const std::string folderText = PopParameter(parameters);
    if (!state)
        return StepResult::Failed;
    const auto arguments = splitArguments(argumentText);
    if (!arguments) {
        run.WriteLog("(!) START: the parameters have an open quote: " + argumentText, kLogFailure);
        return StepResult::Failed;
    }
    if (*state < 0 || *state > 3)
        return StepResult::Succeeded; // an unknown window state starts nothing

    StartRequest request;
    request.program = localPath(commandLine).string();
    request.arguments = *arguments;
    request.state = static_cast<WindowState>(*state);
    // Without a folder of its own the program starts in the one it lives in.
    const std::filesystem::path folder = folderText.empty() || folderText == "0"
                                             ? std::filesystem::path(request.program).parent_path()
                                             : localPath(folderText);
    request.workingFolder = folder.string();

    std::string why = "no program launcher is available";
    int processId = 0;
    if (!run.Services.processes || !run.Services.processes->start(request, why, &processId))
        run.WriteLog("(!) START: \"" + commandLine + "\" could not be started: " + why,
                     kLogFailure);
    else if (run.Services.desktop)
        run.Services.desktop->showFirstWindowOf(processId, request.state, kFirstWindowWait);
    return StepResult::Succeeded;
}

StepResult openStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::filesystem::path document = localPath(strip(parameters));
    const std::string folder =
        document.string().find('/') != std::string::npos ? document.parent_path().string() : "";
    std::string why = "no program launcher is available";
    if (!run.Services.processes ||
        !run.Services.processes->openDocument(document.string(), folder, why))
        run.WriteLog("(!) OPEN: \"" + document.string() + "\" could not be opened: " + why,
                     kLogFailure);
    return StepResult::Succeeded;
}

StepResult printStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::filesystem::path document = localPath(strip(parameters));
    std::string why = "no program launcher is available";
    if (!run.Services.processes || !run.Services.processes->printDocument(document.string(), why))
        run.WriteLog("(!) PRINT: \"" + document.string() + "\" could not be printed: " + why,
                     kLogFailure);
    return StepResult::Succeeded;
}

constexpr StepHandlerEntry kEntries[] = {
    {"START", startStep}, {"OPEN", openStep}, {"PRINT", printStep}};

} // namespace

std::span<const StepHandlerEntry> programHandlers() {
    return kEntries;
}

} // namespace zk
