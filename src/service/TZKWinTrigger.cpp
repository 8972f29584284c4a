/*
 * Launches tasks for hotkey presses and for system events. setHotkeys hooks this object into the
 * GlobalHotkeys callback and, when that object has an event descriptor, into a socket notifier on
 * it, so the main loop drains pending presses and each one reaches hotkeyPressed with the task's
 * list position as its identifier. ToggleActive registers those positions from the current list,
 * and UnregisterAllHotKeys frees them again. Each Do operation scans the whole list anew through
 * launchSubscribers, independent of the active state.
 */
#include "service/TZKWinTrigger.h"

#include "common/EventLog.h"
#include "platform/GlobalHotkeys.h"
#include "taskmodel/ZKTaskList.h"

#include <QSocketNotifier>

namespace zk {

TZKWinTrigger::TZKWinTrigger(QObject* owner) : QObject(owner) {}

// Frees the registered identifiers so none stays registered with the system after the trigger is
// gone.
TZKWinTrigger::~TZKWinTrigger() {
    UnregisterAllHotKeys();
}

// The old notifier is deleted first, so a replaced or null hotkey object leaves no notifier on its
// old descriptor.
void TZKWinTrigger::setHotkeys(GlobalHotkeys* hotkeys) {
    delete hotkeyEvents_;
    hotkeyEvents_ = nullptr;
    hotkeys_ = hotkeys;
    if (!hotkeys_)
        return;
    hotkeys_->setPressedCallback([this](int id) { hotkeyPressed(id); });
    // A negative descriptor means there is nothing to watch: no notifier is created.
    if (hotkeys_->eventFd() >= 0) {
        hotkeyEvents_ = new QSocketNotifier(hotkeys_->eventFd(), QSocketNotifier::Read, this);
        connect(hotkeyEvents_, &QSocketNotifier::activated, this,
                [this] { hotkeys_->processPendingEvents(); });
    }
}

void TZKWinTrigger::ToggleActive(bool on) {
    if (!on) {
        UnregisterAllHotKeys();
        active_ = false;
        return;
    }
    // Unregistering first means switching on twice registers nothing twice, and the identifiers
    // follow the list as it is now.
    UnregisterAllHotKeys();
    if (list_ && hotkeys_) {
        // Set to the count, so a later unregister walks every position that could have been used;
        // with 5 tasks, identifiers 0 to 5 are freed.
        registeredUpTo_ = list_->Count();
        for (int i = 0; i < list_->Count(); ++i) {
            const TaskPtr task = list_->TaskAt(i);
            if (!task || !task->Active || !task->hasTrigger(Trigger::Hotkey))
                continue;
            if (!hotkeys_->registerHotkeyText(i, task->Hotkey) && log_)
                log_->LogEvent("Could not set hotkey for task: " + task->TaskName, kLogFailure);
        }
    }
    // Active even without a list or hotkey object; presses are then ignored or never arrive.
    active_ = true;
}

void TZKWinTrigger::UnregisterAllHotKeys() {
    if (hotkeys_)
        for (int id = 0; id <= registeredUpTo_; ++id)
            hotkeys_->unregisterHotkey(id);
    // Reset even without a hotkey object, so a second call has nothing to walk (0 to -1).
    registeredUpTo_ = -1;
}

void TZKWinTrigger::hotkeyPressed(int id) {
    if (!active_ || !list_)
        return;
    const TaskPtr task = list_->TaskAt(id);
    // The Running flag and the running test are both checked, so a press never starts a second run
    // of a task already going.
    if (!task || !task->Active || task->Running || (isRunning_ && isRunning_(task->TaskName)))
        return;
    if (launch_)
        launch_(task, "hotkey " + task->Hotkey);
}

// Each subscribed task once per event, in list order; the count is read
// anew at every step.
std::vector<TaskPtr> TZKWinTrigger::launchSubscribers(std::int32_t eventBit, bool onlyEnabled,
                                                      const char* eventName) {
    std::vector<TaskPtr> launched;
    if (!list_ || !launch_)
        return launched;
    for (int i = 0; i < list_->Count(); ++i) {
        const TaskPtr task = list_->TaskAt(i);
        if (task && task->hasTrigger(Trigger::WindowsEvents) && (task->Events & eventBit) &&
            (task->Active || !onlyEnabled)) {
            launch_(task, std::string("the system event \"") + eventName + "\"");
            // Collected for DoEndSession, which waits for these runs.
            launched.push_back(task);
        }
    }
    return launched;
}

void TZKWinTrigger::DoTimeChange() {
    launchSubscribers(Event::TimeChange, false, "Time Change");
}
void TZKWinTrigger::DoMemChange() {
    launchSubscribers(Event::LowMemory, true, "Low Memory");
}
void TZKWinTrigger::DoDevChange() {
    launchSubscribers(Event::DeviceChange, true, "Device Change");
}
void TZKWinTrigger::DoDispChange() {
    launchSubscribers(Event::DisplayChange, true, "Display Change");
}
void TZKWinTrigger::DoPalChange() {
    launchSubscribers(Event::PaletteChange, true, "Palette Change");
}
void TZKWinTrigger::DoSpoolChange() {
    launchSubscribers(Event::SpoolerChange, true, "Spooler Change");
}
std::vector<TaskPtr> TZKWinTrigger::DoEndSession() {
    return launchSubscribers(Event::EndSession, true, "End Session");
}

} // namespace zk
