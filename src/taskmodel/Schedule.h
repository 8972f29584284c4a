#pragma once
// Schedule arithmetic: moving a repeating task's launch past "now", and the
// short text that describes its schedule.

#include "taskmodel/Clock.h"
#include "taskmodel/ZKTask.h"

#include <string>

namespace zk {

enum class AdvanceResult {
    Advanced,            // LaunchDateTime now lies after the current moment
    IntervalBelowOne,    // nothing would move the launch: left unchanged
    UnknownIntervalType, // no such unit: left unchanged
    OutOfRange,          // the next launch would lie past the year 9999: left unchanged
};

// Replaces the task's LaunchDateTime by its next launch after clock.now(),
// counted from the launch time that was set (fromNow false) or from now
// (fromNow true). Missed periods are skipped arithmetically, with the result
// that stepping one period at a time would give.
AdvanceResult AdvanceSchedule(ZKTask& task, bool fromNow, const Clock& clock);

// "Once", "Every minute", "Every 3 weekends", …
std::string FrequencyText(const ZKTask& task);

} // namespace zk
