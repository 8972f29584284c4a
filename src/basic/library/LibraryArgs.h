#pragma once
// Argument helpers shared by the runtime library's functions.

#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Value.h"
#include "basic/Vm.h"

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

// The compare argument: true to ignore case (vbTextCompare, 1), false for character codes
// (vbBinaryCompare, 0); left out or vbUseCompareOption (-1), the module's Option Compare
// decides. Anything else is an invalid call.
inline bool textCompareArg(const BasicVm& vm, const Value* args, int argc, int i) {
    if (!given(args, argc, i))
        return vm.compareText();
    if (args[i].t == VType::Null)
        raise(err::InvalidUseOfNull);
    int32_t c = toLong(args[i]);
    if (c == -1)
        return vm.compareText();
    if (c == 0 || c == 1)
        return c == 1;
    raise(err::InvalidCall);
}

} // namespace basic::lib
