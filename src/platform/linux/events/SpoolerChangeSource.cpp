/*
 * Turns the print server's job signals on the system bus into at most one SpoolerChange per
 * readEvents() call. The match handler only sets changed_, and readEvents() clears the flag,
 * drains the bus and reports whether a job signal arrived.
 */
#include "platform/linux/events/SpoolerChangeSource.h"

#include "platform/linux/events/CupsJobSubscription.h"

#include <cstring>
#include <systemd/sd-bus.h>

namespace zk {
namespace {

// Jobs entering or leaving a queue; progress and printer changes are not
// spooler changes.
bool isJobChange(const char* member) {
    static const char* const changes[] = {"JobCreated", "JobState", "JobStopped", "JobCompleted"};
    for (const char* change : changes)
        if (member && std::strcmp(member, change) == 0)
            return true;
    return false;
}

} // namespace

// The rule selects the notifier's signals and isJobChange() filters them by member name. A
// subscription is requested only when the match was registered, so without a bus the print server
// is never asked.
SpoolerChangeSource::SpoolerChangeSource(bool subscribe) {
    const bool listening = bus_.match(
        "type='signal',path='/org/cups/cupsd/Notifier',interface='org.cups.cupsd.Notifier'",
        [this](sd_bus_message* message) {
            if (isJobChange(sd_bus_message_get_member(message)))
                changed_ = true;
        });
    if (listening && subscribe)
        subscription_ = std::make_unique<CupsJobSubscription>();
}

SpoolerChangeSource::~SpoolerChangeSource() = default;

std::vector<SystemEvent> SpoolerChangeSource::readEvents() {
    // Cleared before dispatching, so a burst of signals handled in one dispatch gives exactly one
    // event.
    changed_ = false;
    bus_.dispatch();
    return changed_ ? std::vector<SystemEvent>{SystemEvent::SpoolerChange}
                    : std::vector<SystemEvent>{};
}

} // namespace zk
