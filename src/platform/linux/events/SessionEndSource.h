#pragma once
// The end of the session as logind announces it on the system bus: the
// machine shutting down or rebooting (PrepareForShutdown with true) or this
// session removed (SessionRemoved with the id in $XDG_SESSION_ID). While the
// program runs, the source holds a "delay" inhibitor lock on shutdown, so
// that logind waits (up to its InhibitDelayMaxSec) for the program to run
// the tasks of the end of the session; endOfSessionHandled() releases it.
// A shutdown that is called off (PrepareForShutdown with false) takes the
// lock again.

#include "platform/SystemEvents.h"
#include "platform/linux/events/SystemBusSignals.h"

#include <string>

namespace zk {

class SessionEndSource final : public SystemEventSource {
public:
    SessionEndSource();
    ~SessionEndSource() override;

    int eventFd() const override { return bus_.eventFd(); }
    std::vector<SystemEvent> readEvents() override;
    void endOfSessionHandled() override;

    bool holdsShutdownDelay() const { return inhibitor_ >= 0; }

private:
    void takeShutdownDelay();

    SystemBusSignals bus_;
    std::string sessionId_;
    int inhibitor_ = -1;
    bool ending_ = false;
    bool reported_ = false;
    bool calledOff_ = false;
};

} // namespace zk
