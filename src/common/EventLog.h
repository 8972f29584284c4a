#pragma once
// Where the launcher and the interpreters write their events. TZKLogger
// writes them to the log file; zkctl prints them.

#include <cstdint>
#include <string>

namespace zk {

// Levels the callers use.
inline constexpr std::int32_t kLogStepDetail = 0;
inline constexpr std::int32_t kLogTaskStartEnd = 1;
inline constexpr std::int32_t kLogLauncherEvent = 20;
inline constexpr std::int32_t kLogInternetError = 30;
inline constexpr std::int32_t kLogFailure = 90;

class EventLog {
public:
    virtual ~EventLog() = default;
    // One line; safe to call from any thread. True when it was written.
    virtual bool LogEvent(const std::string& text, std::int32_t level) = 0;
};

} // namespace zk
