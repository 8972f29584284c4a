#pragma once
// Format's patterns: named formats ("Currency", "Long Date"...), digit patterns (0 # . , % E+
// with up to four sections positive;negative;zero;null), date patterns (d mm yyyy h:nn AM/PM...)
// and text patterns (@ & < > !).

#include "basic/Value.h"

#include <string>
#include <string_view>

namespace basic::lib {

// Format(value, pattern, firstDayOfWeek, firstWeekOfYear). Null without a pattern stays Null.
Value formatValue(const Value& value, std::string_view pattern, int firstDay, int firstWeek);

// A date in one of the program's forms: the short date "mm/dd/yyyy", the long date
// "dddd, mmmm dd, yyyy", the long time "h:nn:ss AM/PM", the short time "hh:nn", or the general
// date (short date and long time, each left out when it is zero).
std::string formatDatePattern(double serial, std::string_view pattern, int firstDay = 1,
                              int firstWeek = 1);
std::string generalDate(double serial);

} // namespace basic::lib
