#pragma once
// The standard date-time text of log lines and status messages: the short
// date "mm/dd/yyyy", a blank and the long time "h:mm:ss AM", in local time.
// Example: "06/09/1998 3:05:07 PM".

#include <chrono>
#include <string>

namespace zk {

std::string StandardDateTimeText(std::chrono::system_clock::time_point when);

inline std::string StandardDateTimeTextNow() {
    return StandardDateTimeText(std::chrono::system_clock::now());
}

} // namespace zk
