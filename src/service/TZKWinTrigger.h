#pragma once
// The hotkey and system-event trigger: launches the tasks subscribed to a
// system event (time, memory, devices, display, palette, spooler) whenever
// it happens, and, while active, the task whose hotkey is pressed.
//
// The event operations do not depend on Active: tasks with event triggers
// run also while automatic processing is off. DoTimeChange launches
// disabled tasks too; the other events only enabled ones.

#include "taskmodel/ZKTask.h"

#include <QObject>
#include <functional>
#include <string>

namespace zk {

class EventLog;
class ZKTaskList;

class TZKWinTrigger final : public QObject {
public:
    using Launcher = std::function<void(const TaskPtr&)>;
    using RunningTest = std::function<bool(const std::string& taskName)>;

    explicit TZKWinTrigger(QObject* owner = nullptr);

    bool Active() const { return active_; }
    void ToggleActive(bool on);

    void setTaskList(ZKTaskList* list) { list_ = list; }
    void setLog(EventLog* log) { log_ = log; }
    void setLauncher(Launcher launcher) { launch_ = std::move(launcher); }
    void setRunningTest(RunningTest test) { isRunning_ = std::move(test); }

    void DoTimeChange();
    void DoMemChange();
    void DoDevChange();
    void DoDispChange();
    void DoPalChange();
    void DoSpoolChange();

private:
    void launchSubscribers(std::int32_t eventBit, bool onlyEnabled);

    bool active_ = false;
    ZKTaskList* list_ = nullptr;
    EventLog* log_ = nullptr;
    Launcher launch_;
    RunningTest isRunning_;
};

} // namespace zk
