#pragma once
// The hotkey and system-event trigger: launches the tasks subscribed to a
// system event (time, memory, devices, display, palette, spooler, the end of
// the session) whenever it happens, and, while active, the task whose hotkey
// is pressed.
//
// Hotkeys are registered under the task's position in the list while the
// trigger is active; a press launches the task there when it is enabled and
// not running. A refused hotkey is logged (when the log is on).
//
// The event operations do not depend on Active: tasks with event triggers
// run also while automatic processing is off. DoTimeChange launches
// disabled tasks too; the other events only enabled ones.

#include "taskmodel/ZKTask.h"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace zk {

class EventLog;
class GlobalHotkeys;
class ZKTaskList;

class TZKWinTrigger final : public QObject {
public:
    // Launches a task; startedBy names the trigger for the log.
    using Launcher = std::function<void(const TaskPtr&, const std::string& startedBy)>;
    using RunningTest = std::function<bool(const std::string& taskName)>;

    explicit TZKWinTrigger(QObject* owner = nullptr);
    ~TZKWinTrigger() override;

    bool Active() const { return active_; }
    void ToggleActive(bool on);

    void setTaskList(ZKTaskList* list) { list_ = list; }
    void setLog(EventLog* log) { log_ = log; }
    void setLauncher(Launcher launcher) { launch_ = std::move(launcher); }
    void setRunningTest(RunningTest test) { isRunning_ = std::move(test); }
    // The system's hotkeys; presses are taken from its descriptor by the
    // main loop.
    void setHotkeys(GlobalHotkeys* hotkeys);

    void UnregisterAllHotKeys();
    // ZKAppHandler: a hotkey press with the registered identifier.
    void hotkeyPressed(int id);

    void DoTimeChange();
    void DoMemChange();
    void DoDevChange();
    void DoDispChange();
    void DoPalChange();
    void DoSpoolChange();
    // The tasks it launched, so that the end of the session can wait for them.
    std::vector<TaskPtr> DoEndSession();

private:
    std::vector<TaskPtr> launchSubscribers(std::int32_t eventBit, bool onlyEnabled,
                                           const char* eventName);

    GlobalHotkeys* hotkeys_ = nullptr;
    QSocketNotifier* hotkeyEvents_ = nullptr;
    int registeredUpTo_ = -1; // identifiers 0..this may be registered
    bool active_ = false;
    ZKTaskList* list_ = nullptr;
    EventLog* log_ = nullptr;
    Launcher launch_;
    RunningTest isRunning_;
};

} // namespace zk
