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

ZKTaskInterpreter::ZKTaskInterpreter(TaskPtr task, const InterpreterServices& services)
    : ThisTask(std::move(task)), StepList(ThisTask->Steps), Services(services),
      taskName_(ThisTask->TaskName) {}

ZKTaskInterpreter::~ZKTaskInterpreter() {
    join();
}

void ZKTaskInterpreter::start() {
    thread_ = std::thread([this] {
        RunSteps();
        terminated_ = true;
        finished_ = true;
    });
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

// Notices go to the administration program only while its window exists;
// the conversation itself runs on the main thread.
void ZKTaskInterpreter::notifyAdministration(const std::string& macro, bool wait) {
    MacroClient* macros = Services.macros;
    WindowFinder* windows = Services.windows;
    if (!macros || !windows)
        return;
    auto send = [macros, windows, macro, wait] {
        MacroOptions options;
        options.wait = wait;
        if (windows->windowExists(kSettingsClass, kSettingsCaption))
            macros->executeMacro("Settings", "System", macro, options);
    };
    if (!Services.mainThread)
        send();
    else if (wait)
        Services.mainThread->call(send);
    else
        Services.mainThread->post(send);
}

StepResult ZKTaskInterpreter::DispatchStep(const std::string& keyword, const std::string& line) {
    const StepHandler handler = findStepHandler(keyword);
    if (!handler) {
        WriteLog("(!) Unknown command: " + keyword, kLogFailure);
        return StepResult::Failed;
    }
    return handler(*this, ExtractParameters(line, keyword));
}

void ZKTaskInterpreter::RunSteps() {
    WriteLog("Task Started", kLogTaskStartEnd);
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
           !terminated_) {
        const std::string& line = StepList[static_cast<std::size_t>(StepIndex)];
        if (ThisTask->isStepDisabled(static_cast<std::size_t>(StepIndex))) {
            // switched off: no log line, no result
        } else if (IsRemark(line)) {
            PostStatus(line + " : " + taskName_);
        } else {
            WriteLog(line, kLogStepDetail);
            const std::string keyword = ExtractKeyword(line);
            result = DispatchStep(keyword, line);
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
    Services.mainThread->post(
        [task = ChainTask, &services = Services] { LaunchTask(task, services); });
}

void LaunchTask(const TaskPtr& task, const InterpreterServices& services) {
    auto interpreter = std::make_unique<ZKTaskInterpreter>(task, services);
    ZKTaskInterpreter& run = *interpreter;
    services.threads->RegisterThread(std::move(interpreter));
    run.start();
}

} // namespace zk
