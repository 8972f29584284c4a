#include "interpreter/ZKTaskInterpreter.h"

#include "common/SecretMasking.h"
#include "interpreter/ScriptSteps.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/ThreadRegistry.h"
#include "platform/CommandChannel.h"
#include "platform/MainThreadInvoker.h"
#include "platform/WindowFinder.h"
#include "taskmodel/Clock.h"
#include "taskmodel/StepLine.h"
#include "taskmodel/ZKTaskList.h"

namespace zk {
namespace {

constexpr const char* kSettingsClass = "TfrmSettings";
constexpr const char* kSettingsCaption = "Zentrik4 Settings";

} // namespace

ZKTaskInterpreter::ZKTaskInterpreter(TaskPtr task, const InterpreterServices& services,
                                     std::string startedBy)
    : ThisTask(std::move(task)), StepList(ThisTask->Steps), Services(services),
      taskName_(ThisTask->TaskName), startedBy_(std::move(startedBy)) {}

ZKTaskInterpreter::~ZKTaskInterpreter() {
    join();
}

void ZKTaskInterpreter::start() {
    thread_ = std::thread([this] {
        // Nothing that goes wrong in a run may end the program: the run ends
        // instead, with its running mark removed, and is released as usual.
        try {
            RunSteps();
        } catch (const std::exception& error) {
            endAfterFault(error.what());
        } catch (...) {
            endAfterFault("an unknown error");
        }
        finished_ = true;
    });
}

void ZKTaskInterpreter::endAfterFault(const std::string& what) {
    result_ = StepResult::Failed;
    try {
        WriteLog("(!) The run ended after an unexpected error: " + what, kLogFailure);
        ThisTask->Running = false;
        if (Services.runningMarks)
            Services.runningMarks->UnmarkTaskRunning(taskName_);
    } catch (...) {
        // the log or the registry is what failed: the run ends all the same
    }
}

void ZKTaskInterpreter::terminate(StopCause cause) {
    if (!finished_ && stop_.request(cause))
        WriteLog("Asked to stop by " + describeStopCause(cause) + ".", kLogLauncherEvent);
}

void ZKTaskInterpreter::join() {
    if (thread_.joinable())
        thread_.join();
}

void ZKTaskInterpreter::WriteLog(const std::string& text, int level) {
    if (Services.log)
        Services.log->LogEvent(taskName_ + "::" + text, level);
}

void ZKTaskInterpreter::PostStatus(const std::string& text) {
    StatusText = "(" + formatStandardDateTime(SystemClock().now()) + ") " + MaskSecrets(text);
    notifyAdministration("MESSAGE: " + StatusText, false);
}

// Notices go to the administration program only while its window exists.
// The conversation runs on the run's own thread: a program that does not
// answer holds up this run at most, never the launcher's main thread, and the
// notices of one run reach the program in the order they were sent.
void ZKTaskInterpreter::notifyAdministration(const std::string& macro, bool wait) {
    MacroClient* macros = Services.macros;
    WindowFinder* windows = Services.windows;
    if (!macros || !windows || !windows->windowExists(kSettingsClass, kSettingsCaption))
        return;
    MacroOptions options;
    options.wait = wait;
    macros->executeMacro("Settings", "System", macro, options);
}

StepResult ZKTaskInterpreter::DispatchStep(const std::string& keyword, const std::string& line) {
    const StepHandler handler = findStepHandler(keyword);
    if (!handler) {
        WriteLog("(!) Unknown command: " + keyword, kLogFailure);
        return StepResult::Failed;
    }
    return handler(*this, ExtractParameters(line, keyword));
}

StepResult ZKTaskInterpreter::runStep(const std::string& keyword, const std::string& line) {
    // A fault inside a handler fails its step; the run then ends as after
    // any failed step.
    try {
        return DispatchStep(keyword, line);
    } catch (const std::exception& error) {
        WriteLog("(!) " + keyword + ": unexpected error: " + error.what(), kLogFailure);
    } catch (...) {
        WriteLog("(!) " + keyword + ": unexpected error", kLogFailure);
    }
    return StepResult::Failed;
}

void ZKTaskInterpreter::RunSteps() {
    WriteLog("Task Started", kLogTaskStartEnd);
    if (!startedBy_.empty())
        WriteLog("Started by " + startedBy_, kLogTaskStartEnd);
    WorkingCopy = std::make_unique<ZKTask>();
    AssignTask(*ThisTask, *WorkingCopy);
    PostStatus("Task started: " + ThisTask->TaskName);

    StepIndex = 0;
    ThisTask->Running = true;
    if (Services.runningMarks)
        Services.runningMarks->MarkTaskRunning(taskName_);
    notifyAdministration("TASKSTART: " + taskName_, true);

    StepResult result = StepResult::Succeeded;
    while (StepIndex < static_cast<int>(StepList.size()) && result == StepResult::Succeeded &&
           !stop_.requested()) {
        const std::string& line = StepList[static_cast<std::size_t>(StepIndex)];
        if (ThisTask->isStepDisabled(static_cast<std::size_t>(StepIndex))) {
            // switched off: no log line, no result
        } else if (IsRemark(line)) {
            PostStatus(line + " : " + taskName_);
        } else {
            WriteLog(line, kLogStepDetail);
            const std::string keyword = ExtractKeyword(line);
            result = runStep(keyword, line);
            if (stop_.requested()) {
                // The stop request ended the step's wait: no failure of its own.
                WriteLog("Step stopped.", kLogStepDetail);
                result = StepResult::Succeeded;
                ++StepIndex;
                break;
            }
            switch (result) {
            case StepResult::Succeeded:
                WriteLog("Step Okay", kLogStepDetail);
                break;
            case StepResult::Failed:
                WriteLog("Step Failed.", kLogStepDetail);
                WriteLog("(!) " + keyword + " command failed!", kLogFailure);
                break;
            case StepResult::StopTask:
                WriteLog("Step Okay.", kLogStepDetail);
                WriteLog("Step request task to stop.", kLogLauncherEvent);
                break;
            }
        }
        ++StepIndex;
    }
    // An FTP connection left open by the steps ends with the run.
    FtpConnection.reset();

    ThisTask->Running = false;
    if (Services.runningMarks)
        Services.runningMarks->UnmarkTaskRunning(taskName_);
    notifyAdministration("TASKEND: " + taskName_, true);
    if (stop_.requested())
        WriteLog("Task \"" + taskName_ + "\" Stopped by " + describeStopCause(stop_.cause()) + ".",
                 kLogTaskStartEnd);
    else
        WriteLog("Task \"" + taskName_ + "\" Ended.", kLogTaskStartEnd);
    switch (result) {
    case StepResult::Succeeded:
        PostStatus("Task ended: " + taskName_);
        break;
    case StepResult::Failed:
        PostStatus("Task FAILED: " + taskName_);
        break;
    case StepResult::StopTask:
        PostStatus("Task stopped programatically: " + taskName_);
        break;
    }
    result_ = result;
    if (NeedsScriptWriteBack(*ThisTask, taskName_))
        WriteScriptChanges(*this, taskName_);

    if (ChainPending)
        startFollowOnTask();
    WorkingCopy.reset();
}

void ZKTaskInterpreter::startFollowOnTask() {
    ZKTaskList* owner = ThisTask->Owner;
    if (!owner) {
        WriteLog("(!) Couldn't locate parent TaskList!", kLogFailure);
        return;
    }
    ChainTask = owner->taskNamed(ChainName);
    if (!ChainTask) {
        WriteLog("(!) Couldn't start task \"" + ChainName + "\" referenced in task \"" + taskName_ +
                     "\". Task not found.",
                 kLogFailure);
        return;
    }
    // The run is over, so the launch is queued rather than waited for.
    Services.mainThread->post([task = ChainTask, &services = Services, from = taskName_] {
        LaunchTask(task, services, "follow-on of \"" + from + "\"");
    });
}

void LaunchTask(const TaskPtr& task, const InterpreterServices& services,
                const std::string& startedBy) {
    auto interpreter = std::make_unique<ZKTaskInterpreter>(task, services, startedBy);
    ZKTaskInterpreter& run = *interpreter;
    services.threads->RegisterThread(std::move(interpreter));
    run.start();
}

} // namespace zk
