#pragma once
// The runtime library: each group of built-in functions registers itself in the engine's
// table (Engine::Engine calls these).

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
// CreateObject and GetObject, through the host's object creator.
void registerObjectFunctions(BuiltinRegistry& registry);

} // namespace basic
