// START, OPEN and PRINT: programs and documents. They do not wait for what
// they start; when nothing could be started the step fails with the reason.
#include "interpreter/LocalPath.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/DesktopWindows.h"
#include "platform/ProcessLauncher.h"
#include "taskmodel/ArgumentSplitter.h"
#include "taskmodel/StepLine.h"

#include <algorithm>
#include <cctype>

namespace zk {
namespace {

// How long a started program's first window is waited for to give it its state.
constexpr std::chrono::seconds kFirstWindowWait{15};

std::string strip(const std::string& text) {
    return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

// "http://…", "mailto:…": handed to the desktop as they are, not looked for on disk.
bool isAddress(const std::string& text) {
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && colon > 1 &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](unsigned char c) { return std::isalpha(c) || c == '+' || c == '-'; });
}

// The desktop's opener and the print spooler start in any case and fail
// later, out of sight: a document that is not there fails the step here.
bool documentMissing(ZKTaskInterpreter& run, const char* keyword,
                     const std::filesystem::path& document) {
    std::error_code ec;
    if (isAddress(document.string()) || std::filesystem::exists(document, ec))
        return false;
    run.WriteLog(std::string("(!) ") + keyword + ": \"" + document.string() + "\" does not exist",
                 kLogFailure);
    return true;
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
    if (*state < 0 || *state > 3) {
        run.WriteLog("(!) START: the window state must be 0 to 3, got " + std::to_string(*state),
                     kLogFailure);
        return StepResult::Failed;
    }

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
    if (!run.Services.processes || !run.Services.processes->start(request, why, &processId)) {
        run.WriteLog("(!) START: \"" + commandLine + "\" could not be started: " + why,
                     kLogFailure);
        return StepResult::Failed;
    }
    if (run.Services.desktop)
        run.Services.desktop->showFirstWindowOf(processId, request.state, kFirstWindowWait);
    return StepResult::Succeeded;
}

StepResult openStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::filesystem::path document = localPath(strip(parameters));
    if (documentMissing(run, "OPEN", document))
        return StepResult::Failed;
    const bool inFolder =
        !isAddress(document.string()) && document.string().find('/') != std::string::npos;
    const std::string folder = inFolder ? document.parent_path().string() : "";
    std::string why = "no program launcher is available";
    if (!run.Services.processes ||
        !run.Services.processes->openDocument(document.string(), folder, why)) {
        run.WriteLog("(!) OPEN: \"" + document.string() + "\" could not be opened: " + why,
                     kLogFailure);
        return StepResult::Failed;
    }
    return StepResult::Succeeded;
}

StepResult printStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::filesystem::path document = localPath(strip(parameters));
    if (documentMissing(run, "PRINT", document))
        return StepResult::Failed;
    std::string why = "no program launcher is available";
    if (!run.Services.processes || !run.Services.processes->printDocument(document.string(), why)) {
        run.WriteLog("(!) PRINT: \"" + document.string() + "\" could not be printed: " + why,
                     kLogFailure);
        return StepResult::Failed;
    }
    return StepResult::Succeeded;
}

constexpr StepHandlerEntry kEntries[] = {
    {"START", startStep}, {"OPEN", openStep}, {"PRINT", printStep}};

} // namespace

std::span<const StepHandlerEntry> programHandlers() {
    return kEntries;
}

} // namespace zk
