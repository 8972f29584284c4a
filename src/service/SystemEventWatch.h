#pragma once
// Brings the machine's system events to the hotkey and event trigger on the
// main thread: the event sources' descriptors are watched by the Qt loop,
// and display and palette changes come from Qt itself. The end of the
// session goes to the program, which ends after its tasks.

#include <QObject>
#include <functional>
#include <vector>

namespace zk {

class SystemEventSource;
class TZKWinTrigger;

class SystemEventWatch final : public QObject {
public:
    SystemEventWatch(TZKWinTrigger& trigger, const std::vector<SystemEventSource*>& sources,
                     std::function<void()> endOfSession, QObject* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreens();
    void deliver(SystemEventSource& source);

    TZKWinTrigger& trigger_;
    std::function<void()> endOfSession_;
};

} // namespace zk
