// Named constants of the runtime library's text, comparison, date and type functions.

#include "basic/library/RuntimeLibrary.h"

namespace basic {

// Adds every constant to the registry through two helpers: text for string values and number for
// numeric ones.
void registerTextConstants(BuiltinRegistry& r) {
    auto text = [&r](const char* name, std::string value) {
        r.addConstant(name, Value::str(std::move(value)));
    };
    // Values that fit the 16-bit signed range become Integer and all others become Long. So
    // vbArray (8192) is an Integer, and vbObjectError is a Long.
    auto number = [&r](const char* name, int32_t value) {
        r.addConstant(name, value >= -32768 && value <= 32767 ? Value::integer(value)
                                                              : Value::lng(value));
    };
    text("vbCrLf", "\r\n");
    text("vbNewLine", "\n"); // the line end of this system
    text("vbCr", "\r");
    text("vbLf", "\n");
    text("vbTab", "\t");
    text("vbBack", "\b");
    text("vbFormFeed", "\f");
    text("vbVerticalTab", "\v");
    // A one-character string holding the NUL byte, unlike vbNullString, which is empty.
    text("vbNullChar", std::string(1, '\0'));
    text("vbNullString", "");

    number("vbUseCompareOption", -1);
    number("vbBinaryCompare", 0);
    number("vbTextCompare", 1);

    const char* days[] = {"vbSunday",   "vbMonday", "vbTuesday", "vbWednesday",
                          "vbThursday", "vbFriday", "vbSaturday"};
    // The day constants run from 1 for vbSunday to 7 for vbSaturday.
    for (int i = 0; i < 7; ++i)
        number(days[i], i + 1);
    number("vbUseSystemDayOfWeek", 0);
    number("vbUseSystem", 0);
    number("vbFirstJan1", 1);
    number("vbFirstFourDays", 2);
    number("vbFirstFullWeek", 3);

    number("vbGeneralDate", 0);
    number("vbLongDate", 1);
    number("vbShortDate", 2);
    number("vbLongTime", 3);
    number("vbShortTime", 4);

    number("vbObjectError", -2147221504);

    // The type codes are not contiguous: 15 and 16 are skipped, and vbByte, vbUserDefinedType and
    // vbArray keep their own larger values.
    const std::pair<const char*, int> types[] = {
        {"vbEmpty", 0},
        {"vbNull", 1},
        {"vbInteger", 2},
        {"vbLong", 3},
        {"vbSingle", 4},
        {"vbDouble", 5},
        {"vbCurrency", 6},
        {"vbDate", 7},
        {"vbString", 8},
        {"vbObject", 9},
        {"vbError", 10},
        {"vbBoolean", 11},
        {"vbVariant", 12},
        {"vbDataObject", 13},
        {"vbDecimal", 14},
        {"vbByte", 17},
        {"vbUserDefinedType", 36},
        {"vbArray", 8192},
    };
    for (auto& [name, value] : types)
        number(name, value);
}

} // namespace basic
