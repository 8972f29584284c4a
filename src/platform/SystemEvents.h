#pragma once
// The machine's broadcast events that tasks may subscribe to. Each source
// offers a descriptor that becomes readable when something happened; the
// program's main loop watches it and asks the source what it was.

#include <vector>

namespace zk {

enum class SystemEvent {
    TimeChange,    // the wall clock was set
    LowMemory,     // the system is short of memory
    DeviceChange,  // a device was added, removed or changed
    DisplayChange, // a screen was added, removed or resized
    PaletteChange, // the desktop's colours or theme changed
    SpoolerChange, // a print job changed
    EndSession,    // the machine shuts down or the user's session ends
};

class SystemEventSource {
public:
    virtual ~SystemEventSource() = default;
    // The descriptor to watch for readability; -1 when the source is not
    // available on this machine.
    virtual int eventFd() const = 0;
    // Whether the descriptor signals by becoming readable or by an urgent
    // (priority) condition.
    virtual bool signalsByPriority() const { return false; }
    // Consumes what has arrived and returns the events it means (possibly none).
    virtual std::vector<SystemEvent> readEvents() = 0;
    // The program has done what it does at the end of the session; a source
    // that holds the end back lets it go on.
    virtual void endOfSessionHandled() {}
};

} // namespace zk
