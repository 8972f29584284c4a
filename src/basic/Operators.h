#pragma once
// The operators on Variants: the result type follows the operand types at run time, and
// whole-number results widen (Integer, Long, Double) instead of overflowing. Typed code uses
// the same functions and converts the result back to its static type, which raises Overflow.

#include "basic/Value.h"

#include <string_view>

namespace basic {

enum class BinOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Like,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

const char* binOpName(BinOp op);

Value arith(BinOp op, const Value& a, const Value& b);
// Comparisons; `text` compares strings without regard to case (Option Compare Text).
Value compare(BinOp op, const Value& a, const Value& b, bool text);
Value logical(BinOp op, const Value& a, const Value& b);
Value concat(const Value& a, const Value& b);
Value negate(const Value& a);
Value logicalNot(const Value& a);

int compareStrings(std::string_view a, std::string_view b, bool text);
bool likeMatch(std::string_view s, std::string_view pattern, bool text);

// Long arithmetic with the Overflow check, used by the typed opcodes.
inline int32_t checkedLong(int64_t r);

} // namespace basic

#include "basic/Errors.h"

namespace basic {
inline int32_t checkedLong(int64_t r) {
    if (r < INT32_MIN || r > INT32_MAX)
        raise(err::Overflow);
    return int32_t(r);
}
} // namespace basic
