// The statements that change part of a string variable: Mid(var, start[, length]) = text,
// LSet var = text and RSet var = text. The parser turns each into an assignment of the
// variable from one of these functions, so the variable keeps its length.

#include "basic/Builtins.h"
#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/RuntimeLibrary.h"

namespace basic {
namespace {

// Replaces characters of the old value from `start` on, never changing its length.
Value midSetFn(BasicVm&, Value* a, int) {
    if (a[0].t == VType::Null || a[3].t == VType::Null)
        raise(err::InvalidUseOfNull);
    std::string s = toStr(a[0]);
    int32_t start = toLong(a[1]);
    if (start < 1 || size_t(start) > s.size())
        raise(err::InvalidCall);
    std::string text = toStr(a[3]);
    size_t n = text.size();
    if (a[2].t != VType::Missing) {
        int32_t len = toLong(a[2]);
        if (len < 0)
            raise(err::InvalidCall);
        n = std::min(n, size_t(len));
    }
    n = std::min(n, s.size() - size_t(start - 1));
    s.replace(size_t(start - 1), n, text, 0, n);
    return Value::str(std::move(s));
}

// The new text, cut or padded with blanks to the old value's length: LSet on the left,
// RSet on the right.
Value padFn(Value* a, bool left) {
    size_t width = toStr(a[0]).size();
    std::string text = toStr(a[1]);
    if (text.size() >= width)
        return Value::str(text.substr(0, width));
    std::string pad(width - text.size(), ' ');
    return Value::str(left ? text + pad : pad + text);
}

} // namespace

void registerStringStatements(BuiltinRegistry& r) {
    r.add("#midset", 4, 4, VType::String, midSetFn);
    r.add("#lset", 2, 2, VType::String, [](BasicVm&, Value* a, int) { return padFn(a, true); });
    r.add("#rset", 2, 2, VType::String, [](BasicVm&, Value* a, int) { return padFn(a, false); });
}

} // namespace basic
