#pragma once
// The runtime library: the functions and named constants that scripts call by name beyond the
// language's core built-ins. Each group registers itself into the engine's table.

#include "basic/Builtins.h"

namespace basic {

// Len, Left$, InStrRev, Replace, Split, Join, Filter, StrComp, ChrW, Hex, Format...
void registerStringFunctions(BuiltinRegistry& registry);
// Exp, Log, Sin, Cos, Tan, Atn, Rnd, Randomize, Round.
void registerMathFunctions(BuiltinRegistry& registry);
// Now, Date, Time, Timer, DateAdd, DateDiff, DatePart, DateSerial, Year, Weekday...
void registerDateFunctions(BuiltinRegistry& registry);
// vbCrLf, vbTab, vbTextCompare, vbSunday, vbLongDate, vbObjectError, vbEmpty... .
void registerTextConstants(BuiltinRegistry& registry);

} // namespace basic
