/*
 * Formats a time point as a local date and a 12-hour time with snprintf. The time is broken down
 * with localtime_r.
 */
#include "common/DateTimeText.h"

#include <cstdio>
#include <ctime>

namespace zk {

std::string StandardDateTimeText(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local); // std::localtime shares one buffer between threads
    // Hour 0 shows as 12 AM and hour 13 as 1 PM. tm_mon is 0-based and tm_year counts from 1900,
    // hence the +1 and +1900.
    int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %d:%02d:%02d %s", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

} // namespace zk
