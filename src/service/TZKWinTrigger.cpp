#include "service/TZKWinTrigger.h"

#include "taskmodel/ZKTaskList.h"

namespace zk {

TZKWinTrigger::TZKWinTrigger(QObject* owner) : QObject(owner) {}

void TZKWinTrigger::ToggleActive(bool on) {
    active_ = on;
}

// Each subscribed task once per event, in list order; the count is read
// anew at every step.
void TZKWinTrigger::launchSubscribers(std::int32_t eventBit, bool onlyEnabled) {
    if (!list_ || !launch_)
        return;
    for (int i = 0; i < list_->Count(); ++i) {
        const TaskPtr task = list_->TaskAt(i);
        if (task && task->hasTrigger(Trigger::WindowsEvents) && (task->Events & eventBit) &&
            (task->Active || !onlyEnabled))
            launch_(task);
    }
}

void TZKWinTrigger::DoTimeChange() {
    launchSubscribers(Event::TimeChange, false);
}
void TZKWinTrigger::DoMemChange() {
    launchSubscribers(Event::LowMemory, true);
}
void TZKWinTrigger::DoDevChange() {
    launchSubscribers(Event::DeviceChange, true);
}
void TZKWinTrigger::DoDispChange() {
    launchSubscribers(Event::DisplayChange, true);
}
void TZKWinTrigger::DoPalChange() {
    launchSubscribers(Event::PaletteChange, true);
}
void TZKWinTrigger::DoSpoolChange() {
    launchSubscribers(Event::SpoolerChange, true);
}

} // namespace zk
