// SCRIPT: runs a BASIC script with the running task attached as "CurrentTask.", the system
// object as "Zentrik." and the action object as "Action.". The script changes the task through
// its task data text; the changes land in the run's working copy, which is written back to the
// task file when the run ends.
#include "basic/AutomationExtensions.h"
#include "basic/ScriptControl.h"
#include "common/ProgramFolders.h"
#include "interpreter/ScriptSteps.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/MainThreadInvoker.h"
#include "platform/ObjectModel.h"
#include "taskmodel/TaskRecord.h"
#include "taskmodel/ZKTaskList.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zk {
namespace {

constexpr auto kRunPoll = std::chrono::milliseconds(100);
// How long the write-back waits for a task-file lock that another program holds.
constexpr auto kWriteBackLockWait = std::chrono::seconds(10);
// How often a stopped script is asked whether it has ended.
constexpr auto kStopPoll = std::chrono::milliseconds(10);

// Runs work on the main thread where there is one (the objects and the engine are set up,
// read and released there), else on the calling thread.
void onMainThread(ZKTaskInterpreter& run, const std::function<void()>& work) {
    if (!run.Services.mainThread || !run.Services.mainThread->call(work))
        work();
}

bool invokeProperty(const om::Ref<om::IDispatch>& object, const char* name, om::InvokeFlags kind,
                    std::vector<om::Variant> args, om::Variant* result) {
    int32_t dispid = om::kDispidUnknown;
    if (!om::succeeded(object->GetIDsOfNames(name, dispid)))
        return false;
    om::ErrorInfo error;
    return om::succeeded(object->Invoke(dispid, kind, args, result, &error));
}

std::string legacyCode() {
    const std::filesystem::path file = std::filesystem::path(ProgramFolder()) / "LEGACY.BAS";
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything of one SCRIPT step: created at set-up, released at clean-up.
struct ScriptSession {
    std::unique_ptr<basic::ScriptControl> engine;
    basic::AutomationObjects objects;

    void release() {
        if (engine) {
            engine->SetRun(0);
            engine->RemoveExtensions("");
        }
        objects = {};
        engine.reset();
    }
};

StepResult scriptStep(ZKTaskInterpreter& run, std::string parameters) {
    StepResult result = StepResult::Succeeded;
    ScriptSession session;
    bool created = false;
    onMainThread(run, [&] {
        session.engine = std::make_unique<basic::ScriptControl>();
        std::string error;
        created = basic::attachAutomationObjects(*session.engine, run.Services.objects,
                                                 session.objects, error);
        if (!created)
            return;
        basic::ScriptControl& engine = *session.engine;
        invokeProperty(session.objects.task, "TaskData", om::kInvokePropertyPut,
                       {taskDataText(*run.WorkingCopy)}, nullptr);
        basic::RuntimeServices services;
        services.processes = run.Services.processes;
        services.objects = run.Services.objects;
        // Without boxes MsgBox prints and takes the default answer.
        services.dialogs = run.Services.scriptDialogs;
        engine.setServices(std::move(services));
        engine.OnErrorAlert = [&run](const std::string& text) {
            run.PostStatus(text);
            run.WriteLog("(!) " + text, kLogFailure);
        };
        if (std::string hidden = legacyCode(); !hidden.empty())
            engine.SetHiddenCode(std::move(hidden));
        run.ThisTask->Running = true;
        invokeProperty(session.objects.task, "Active", om::kInvokePropertyPut, {int32_t(1)},
                       nullptr);
    });
    if (!created) {
        run.PostStatus("Could not create Basic Extensions.");
        run.WriteLog("Could not create BASIC Extensions.", kLogFailure);
        onMainThread(run, [&] { session.release(); });
        return StepResult::Failed;
    }

    basic::ScriptControl& engine = *session.engine;
    if (!engine.RunFile(parameters)) {
        // The alert has reported why. A script with a compile error ran as far as it could,
        // like one with a run-time error; a script file that cannot be read is a failed step.
        const bool scriptFault = !engine.lastErrorReport().message.empty();
        onMainThread(run, [&] { session.release(); });
        return scriptFault ? StepResult::Succeeded : StepResult::Failed;
    }
    // A task that is being killed takes its script with it at once.
    while (engine.Run() != 0) {
        if (run.waitFor(kRunPoll))
            continue;
        engine.SetRun(0);
        std::this_thread::sleep_for(kStopPoll);
    }

    onMainThread(run, [&] {
        om::Variant data;
        if (invokeProperty(session.objects.task, "TaskData", om::kInvokePropertyGet, {}, &data)) {
            const std::string* text = data.get<std::string>();
            const auto error = readTaskDataText(text ? *text : std::string(), *run.WorkingCopy);
            if (error) {
                run.PostStatus("The script left task data that cannot be read.");
                run.WriteLog("(!) The script left task data that cannot be read: line " +
                                 std::to_string(error->line + 1) + ": " + error->expected,
                             kLogFailure);
                result = StepResult::Failed;
            }
        }
        om::Variant active;
        if (invokeProperty(session.objects.task, "Active", om::kInvokePropertyGet, {}, &active)) {
            const int32_t* value = active.get<int32_t>();
            if (value && *value == 0 && result == StepResult::Succeeded)
                result = StepResult::StopTask;
        }
        session.release();
    });
    return result;
}

constexpr StepHandlerEntry kEntries[] = {
    {"SCRIPT", scriptStep},
};

} // namespace

std::span<const StepHandlerEntry> scriptHandlers() {
    return kEntries;
}

void WriteScriptChanges(ZKTaskInterpreter& run, const std::string& startName) {
    const ZKTask& changed = *run.WorkingCopy;
    if (changed.StepsReadCount <= 0) {
        run.PostStatus("Couldn't write Script changes to task file.");
        run.WriteLog("Couldn't write Script changes to task file.", kLogFailure);
        return;
    }
    ZKTaskList* owner = run.ThisTask->Owner;
    if (!owner)
        return;
    ZKTaskList list(owner->FileName);
    list.FileLock = owner->FileLock;
    list.Notice = owner->Notice;
    ZKTask record;
    AssignTask(changed, record);
    auto cannotWrite = [&](const std::string& why) {
        run.PostStatus("Couldn't write Script changes to task file.");
        run.WriteLog("(!) Couldn't write Script changes to task file: " + why, kLogFailure);
    };
    // Loaded before the lock as well: a first use of the lock does not reload, and an empty
    // list must never be saved over the file.
    if (!list.LoadFromFile().ok())
        return cannotWrite(owner->FileName + " cannot be read");
    // Another program may hold the lock for a while (a save in progress): the changes are
    // worth waiting for, within a bound.
    const auto giveUp = std::chrono::steady_clock::now() + kWriteBackLockWait;
    bool locked = false;
    while (!(locked = list.LockTaskFile()) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kRunPoll);
    if (!locked)
        return cannotWrite(owner->FileName + " stayed locked by another program");
    const TaskPtr stored = list.taskNamed(startName);
    if (!stored) {
        list.UnlockTaskFile();
        return;
    }
    record.Running = false;
    record.Holding = false;
    record.LaunchDateTime = stored->LaunchDateTime;
    if (record.Frequency == 0)
        record.Active = stored->Active;
    AssignTask(record, *stored);
    if (auto error = list.SaveToFile())
        cannotWrite(error->message);
    list.UnlockTaskFile();
}

bool NeedsScriptWriteBack(const ZKTask& task, const std::string& startName) {
    if (startName == "Task Interpreter")
        return false;
    for (const std::string& step : task.Steps)
        if (step.find("SCRIPT: ") != std::string::npos)
            return true;
    return false;
}

} // namespace zk
