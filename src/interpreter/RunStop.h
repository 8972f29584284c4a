#pragma once
// The stop request of one run and the one wait every step uses. A request
// wakes whatever the run is waiting for at once: a pause, a window poll, a
// reminder's snooze, a box, a sound, a transfer (the ports take the token
// and end their work when it fires).

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>

namespace zk {

// Who asked a run to stop.
enum class StopCause {
    None,
    Kill,       // the "KILL: " macro
    Exit,       // the launcher is ending
    SessionEnd, // the user's session is ending
};

// "KILL", "the launcher's exit", "the end of the session".
std::string describeStopCause(StopCause cause);

class RunStop {
public:
    // The first request's cause is the one kept; later requests change
    // nothing. True for the first request.
    bool request(StopCause cause);
    bool requested() const { return source_.stop_requested(); }
    StopCause cause() const { return cause_.load(); }
    std::stop_token token() const { return source_.get_token(); }

    // Waits for duration, or less when a stop request comes; true when the
    // whole duration passed, false when the run is to stop.
    bool waitFor(std::chrono::milliseconds duration) const;

private:
    std::stop_source source_;
    std::atomic<StopCause> cause_ = StopCause::None;
};

} // namespace zk
