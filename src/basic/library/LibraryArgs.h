#pragma once
// Argument helpers shared by the runtime library's functions.

#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Value.h"

#include <string>

namespace basic::lib {

// The argument was passed (not left out).
inline bool given(const Value* args, int argc, int i) {
    return i < argc && args[i].t != VType::Missing;
}

// A whole-number argument, or `fallback` when left out.
inline int32_t longArg(const Value* args, int argc, int i, int32_t fallback) {
    return given(args, argc, i) ? toLong(args[i]) : fallback;
}

// The text of a String argument (Null raises 94 here: callers that pass Null through check first).
inline std::string textArg(const Value& v) {
    return toStr(v);
}

// The compare argument: false binary (vbBinaryCompare, 0, or vbUseCompareOption, -1),
// true text (vbTextCompare, 1); anything else is an invalid call.
inline bool textCompareArg(const Value* args, int argc, int i) {
    if (!given(args, argc, i))
        return false;
    if (args[i].t == VType::Null)
        raise(err::InvalidUseOfNull);
    int32_t c = toLong(args[i]);
    if (c == -1 || c == 0)
        return false;
    if (c == 1)
        return true;
    raise(err::InvalidCall);
}

} // namespace basic::lib
