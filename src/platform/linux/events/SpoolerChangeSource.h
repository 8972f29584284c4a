#pragma once
// "Spooler Change": the print server's job notifications on the system bus
// (org.cups.cupsd.Notifier signals: a job created, its state changed, stopped
// or completed). A burst of them is one change. The source also keeps a
// subscription with the print server so that these signals are sent at all;
// without a print server or a system bus it stays quiet.

#include "platform/SystemEvents.h"
#include "platform/linux/events/SystemBusSignals.h"

#include <memory>

namespace zk {

class CupsJobSubscription;

class SpoolerChangeSource final : public SystemEventSource {
public:
    // subscribe: whether to ask the print server for the notifications
    // (tests that play the notifier themselves leave it alone).
    explicit SpoolerChangeSource(bool subscribe = true);
    ~SpoolerChangeSource() override;

    int eventFd() const override { return bus_.eventFd(); }
    std::vector<SystemEvent> readEvents() override;

private:
    SystemBusSignals bus_;
    bool changed_ = false;
    std::unique_ptr<CupsJobSubscription> subscription_;
};

} // namespace zk
