#include "interpreter/RunStop.h"

#include <condition_variable>
#include <mutex>

namespace zk {

std::string describeStopCause(StopCause cause) {
    switch (cause) {
    case StopCause::Kill:
        return "KILL";
    case StopCause::Exit:
        return "the launcher's exit";
    case StopCause::SessionEnd:
        return "the end of the session";
    case StopCause::None:
        break;
    }
    return "a stop request";
}

bool RunStop::request(StopCause cause) {
    StopCause none = StopCause::None;
    const bool first = cause_.compare_exchange_strong(none, cause);
    source_.request_stop();
    return first;
}

bool RunStop::waitFor(std::chrono::milliseconds duration) const {
    // The stop token's callback notifies this condition, so a request ends
    // the wait at once; nothing else ever notifies it.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const std::stop_token stop = source_.get_token();
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

} // namespace zk
