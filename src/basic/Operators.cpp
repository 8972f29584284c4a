/*
 * Evaluates the language's binary and unary operators on Values at run time. Except for Is, the
 * entry points (arith, compare, logical, negate, logicalNot) first replace Object operands with
 * plainValue and call themselves again, and most then let Null pass through, so the typed cases
 * only see plain values. arith chooses the result type from the operands' ranks and widens whole
 * results through wholeResult instead of overflowing. compare reduces both sides to a sign by
 * string, mixed or numeric rules and then maps that sign to the operator, while logical works
 * bitwise on whole numbers with special Null cases. likeMatch first compiles its pattern into
 * elements and then matches them with backtracking to the last star.
 */
#include "basic/Operators.h"

#include "basic/Convert.h"
#include "basic/ObjectValue.h"

#include <cctype>
#include <cmath>

namespace basic {

// Looks up the symbol by the enum's value, so the array must list the spellings in exactly the
// order BinOp declares them. A new operator needs an entry at the same position here, and op must
// be one of the declared values.
const char* binOpName(BinOp op) {
    static const char* names[] = {
        "+",  "-", "*",  "/",    "\\", "Mod", "^",  "&",   "=",   "<>", "<",
        "<=", ">", ">=", "Like", "Is", "And", "Or", "Xor", "Eqv", "Imp"};
    return names[int(op)];
}

namespace {

// Rank of the numeric types for widening: Integer < Long < Single < Double.
enum Rank { RInt, RLong, RSingle, RDouble, RCurrency, RDate };

// Maps a tag to its widening rank. Empty and Boolean count as Integer, and every tag not listed,
// Double included, counts as Double.
Rank rankOf(VType t) {
    switch (t) {
    case VType::Empty:
    case VType::Boolean:
    case VType::Integer:
        return RInt;
    case VType::Long:
        return RLong;
    case VType::Single:
        return RSingle;
    case VType::Currency:
        return RCurrency;
    case VType::Date:
        return RDate;
    default:
        return RDouble;
    }
}

// Picks the narrowest whole type that holds r. Integer is chosen only when the operands ranked as
// Integer and r fits 16 bits, Long when r fits 32 bits, and Double otherwise. For example, Integer
// 32767 + 1 gives Long 32768, and Long 2147483647 + 1 gives Double 2147483648.
Value wholeResult(int64_t r, Rank rank) {
    if (rank == RInt && r >= -32768 && r <= 32767)
        return Value::integer(int32_t(r));
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Value::lng(int32_t(r));
    return Value::dbl(double(r));
}

// Strings in arithmetic count as Double; Empty as Integer 0.
Value numericOperand(const Value& v) {
    // A String operand becomes Double whatever its text, so "3" + 1 is Double 4 rather than
    // Integer.
    if (v.t == VType::String)
        return Value::dbl(toDouble(v));
    if (v.t == VType::Empty)
        return Value::integer(0);
    // Null reaching here raises InvalidUseOfNull, and any other non-numeric tag raises
    // TypeMismatch.
    if (!v.isNumericTag())
        raise(v.t == VType::Null ? err::InvalidUseOfNull : err::TypeMismatch);
    return v;
}

// Integer, Long and Boolean pass through unchanged. Every other value is rounded with nearbyint,
// which in the default rounding mode goes half to even (2.5 gives 2, 3.5 gives 4), and must then
// fit in 32 bits. A NaN fails the range test and also raises Overflow.
int64_t wholeOperand(const Value& v) {
    if (v.t == VType::Boolean || v.t == VType::Integer || v.t == VType::Long)
        return v.i;
    double d = std::nearbyint(toDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        raise(err::Overflow);
    return int64_t(d);
}

// Turns an infinite result into the Overflow error. Finite values, and NaN, are returned
// unchanged.
double checkedDouble(double d) {
    if (std::isinf(d))
        raise(err::Overflow);
    return d;
}

// Works on the scaled integers from toCurrency, so sums and differences are exact and only need
// the 64-bit overflow check. Only Add, Sub and Mul reach this function from arith, so the default
// branch is multiplication.
Value currencyOp(BinOp op, const Value& a, const Value& b) {
    int64_t x = toCurrency(a), y = toCurrency(b), r = 0;
    switch (op) {
    case BinOp::Add:
        if (__builtin_add_overflow(x, y, &r))
            raise(err::Overflow);
        return Value::currency(r);
    case BinOp::Sub:
        if (__builtin_sub_overflow(x, y, &r))
            raise(err::Overflow);
        return Value::currency(r);
    default: {
        // Exact: the product in 128 bits, rounded half to even to four decimals.
        __extension__ using Wide = __int128;
        // Both factors carry the scale, so the 128-bit product carries it twice, and one division
        // by currencyScale brings it back to a single scale. The remainder then decides the
        // rounding.
        const Wide product = Wide(x) * y;
        Wide q = product / currencyScale;
        const Wide rest = product % currencyScale;
        const Wide twice = rest < 0 ? -2 * rest : 2 * rest;
        // With four decimals, 0.0003 * 0.5 is 3 * 5000 = 15000. Here q is 1 and rest is 5000, so
        // twice equals the scale and q is odd: q moves away from zero to 2, giving 0.0002. For
        // 0.0001 * 0.5, q stays at the even value 0.
        if (twice > currencyScale || (twice == currencyScale && (q & 1)))
            q += product < 0 ? -1 : 1;
        if (q < INT64_MIN || q > INT64_MAX)
            raise(err::Overflow);
        return Value::currency(int64_t(q));
    }
    }
}

} // namespace

// Object operands are reduced to plain values first. A Null operand then makes the result Null
// before any type check, so Null + "a" is Null.
Value arith(BinOp op, const Value& a0, const Value& b0) {
    if (a0.t == VType::Object || b0.t == VType::Object)
        return arith(op, plainValue(a0), plainValue(b0));
    if (a0.t == VType::Null || b0.t == VType::Null)
        return Value::null();
    // + concatenates when both sides are String or Empty but not both Empty. Empty + "5" is "5",
    // while Empty + Empty falls through to arithmetic and gives Integer 0.
    if (op == BinOp::Add && (a0.t == VType::String || a0.t == VType::Empty) &&
        (b0.t == VType::String || b0.t == VType::Empty) &&
        !(a0.t == VType::Empty && b0.t == VType::Empty))
        return concat(a0, b0);
    Value a = numericOperand(a0), b = numericOperand(b0);
    Rank ra = rankOf(a.t), rb = rankOf(b.t);
    switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: {
        // A Date operand makes Add and Sub give a Date, except Date - Date, which gives the
        // difference in days as a Double. Mul with a Date gives a Double.
        if (ra == RDate || rb == RDate) {
            double x = toDouble(a), y = toDouble(b);
            if (op == BinOp::Mul)
                return Value::dbl(checkedDouble(x * y));
            if (op == BinOp::Sub && ra == RDate && rb == RDate)
                return Value::dbl(x - y);
            return Value::date(op == BinOp::Add ? x + y : x - y);
        }
        // Currency with a whole-number or Currency operand is computed exactly. Currency with
        // Single or Double falls through, and because RCurrency outranks RDouble, the double path
        // below returns a Double.
        if (ra == RCurrency || rb == RCurrency) {
            Rank other = ra == RCurrency ? rb : ra;
            if (other != RSingle && other != RDouble)
                return currencyOp(op, a, b);
        }
        Rank r = ra > rb ? ra : rb;
        // Both ranks are Integer or Long here, so the values sit in the i field. The 64-bit sum,
        // difference or product of two 32-bit values cannot overflow, and wholeResult then widens
        // as needed.
        if (r <= RLong) {
            int64_t x = a.i, y = b.i;
            int64_t res = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
            return wholeResult(res, r);
        }
        double x = toDouble(a), y = toDouble(b);
        double res = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        // A Single result needs a Single operand, no Long operand, and a value within float range.
        // Single with Long, or a result too large for a float, gives a Double.
        if (r == RSingle && !(ra == RLong || rb == RLong)) {
            if (std::isfinite(res) && std::fabs(res) <= 3.402823466e38)
                return Value::single(float(res));
        }
        return Value::dbl(checkedDouble(res));
    }
    case BinOp::Div: {
        double x = toDouble(a), y = toDouble(b);
        // 0 / 0 raises Overflow, and any other division by zero raises DivisionByZero. Only Single
        // / Single stays Single, so Integer / Integer is a Double.
        if (y == 0)
            raise(x == 0 ? err::Overflow : err::DivisionByZero);
        if (ra == RSingle && rb == RSingle)
            return Value::single(float(x / y));
        return Value::dbl(checkedDouble(x / y));
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        int64_t x = wholeOperand(a), y = wholeOperand(b);
        if (y == 0)
            raise(err::DivisionByZero);
        int64_t res = op == BinOp::IntDiv ? x / y : x % y;
        return wholeResult(res, (ra == RInt && rb == RInt) ? RInt : RLong);
    }
    case BinOp::Pow: {
        double x = toDouble(a), y = toDouble(b);
        // Zero to a negative power, and a negative base with a fractional exponent, raise
        // InvalidCall. Every other case gives a Double.
        if ((x == 0 && y < 0) || (x < 0 && y != std::trunc(y)))
            raise(err::InvalidCall);
        return Value::dbl(checkedDouble(std::pow(x, y)));
    }
    default:
        raise(err::TypeMismatch);
    }
}

// Null & Null is Null, but a single Null side counts as an empty string, so "a" & Null is "a".
Value concat(const Value& a, const Value& b) {
    if (a.t == VType::Null && b.t == VType::Null)
        return Value::null();
    std::string s;
    if (a.t != VType::Null)
        s = toStr(a);
    if (b.t != VType::Null)
        s += toStr(b);
    return Value::str(std::move(s));
}

// Compares byte by byte, folding each byte with tolower when text is set. When one string is a
// prefix of the other, the shorter sorts first, so "ab" < "abc". The result is -1, 0 or 1.
int compareStrings(std::string_view a, std::string_view b, bool text) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (text)
            x = std::tolower(x), y = std::tolower(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Value compare(BinOp op, const Value& a, const Value& b, bool text) {
    // Is is handled before Object operands are unwrapped, because it compares the objects
    // themselves. Both sides must be Objects, a null handle equals only another null handle, and
    // otherwise the identities decide.
    if (op == BinOp::Is) {
        if (a.t != VType::Object || b.t != VType::Object)
            raise(err::TypeMismatch);
        if (!a.h || !b.h)
            return Value::boolean(a.h == b.h);
        return Value::boolean(static_cast<BasicObject*>(a.h)->identity() ==
                              static_cast<BasicObject*>(b.h)->identity());
    }
    if (a.t == VType::Object || b.t == VType::Object)
        return compare(op, plainValue(a), plainValue(b), text);
    // Like turns both non-Null operands into strings, so 123 Like "1*" is matched as text.
    if (op == BinOp::Like) {
        if (a.t == VType::Null || b.t == VType::Null)
            return Value::null();
        return Value::boolean(likeMatch(toStr(a), toStr(b), text));
    }
    if (a.t == VType::Null || b.t == VType::Null)
        return Value::null();
    int c;
    bool as = a.t == VType::String, bs = b.t == VType::String;
    if (as && bs) {
        c = compareStrings(a.strView(), b.strView(), text);
    } else if ((as && b.t == VType::Empty) || (bs && a.t == VType::Empty)) {
        c = compareStrings(as ? a.strView() : "", bs ? b.strView() : "", text);
    } else if (as || bs) {
        const Value& s = as ? a : b;
        const Value& n = as ? b : a;
        if (!n.isNumericTag())
            raise(err::TypeMismatch);
        auto parsed = parseNumber(s.strView());
        if (parsed) {
            double x = toDouble(n);
            c = x < *parsed ? -1 : x > *parsed ? 1 : 0;
        } else {
            c = -1; // numbers sort before text
        }
        if (as)
            c = -c;
    } else {
        // Without strings, each side must be numeric or Empty; anything else raises TypeMismatch.
        if (!(a.isNumericTag() || a.t == VType::Empty) ||
            !(b.isNumericTag() || b.t == VType::Empty))
            raise(err::TypeMismatch);
        auto exactlyCurrency = [](const Value& v) {
            return v.t == VType::Currency || v.t == VType::Integer || v.t == VType::Long ||
                   v.t == VType::Boolean || v.t == VType::Empty;
        };
        // When Currency meets only Currency or whole-number values, the comparison uses the exact
        // scaled integers. Converting large Currency values to double could lose digits beyond
        // 2^53 and make two close amounts compare equal.
        if ((a.t == VType::Currency || b.t == VType::Currency) && exactlyCurrency(a) &&
            exactlyCurrency(b)) {
            const int64_t x = toCurrency(a), y = toCurrency(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else {
            double x = toDouble(a), y = toDouble(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        }
    }
    // Only the six relational operators map c to a Boolean; any other op here raises TypeMismatch.
    bool r = false;
    switch (op) {
    case BinOp::Eq:
        r = c == 0;
        break;
    case BinOp::Ne:
        r = c != 0;
        break;
    case BinOp::Lt:
        r = c < 0;
        break;
    case BinOp::Le:
        r = c <= 0;
        break;
    case BinOp::Gt:
        r = c > 0;
        break;
    case BinOp::Ge:
        r = c >= 0;
        break;
    default:
        raise(err::TypeMismatch);
    }
    return Value::boolean(r);
}

Value logical(BinOp op, const Value& a, const Value& b) {
    if (a.t == VType::Object || b.t == VType::Object)
        return logical(op, plainValue(a), plainValue(b));
    // A Null operand still decides nothing unless the other side forces the result. False And Null
    // is False, True Or Null is True, and False Imp Null and Null Imp True are True. Every other
    // case with a Null gives Null. A non-Boolean other side gives Integer 0 or -1 instead of a
    // Boolean.
    if (a.t == VType::Null || b.t == VType::Null) {
        const Value& other = a.t == VType::Null ? b : a;
        if (other.t != VType::Null) {
            int64_t o = wholeOperand(other);
            if (op == BinOp::And && o == 0)
                return other.t == VType::Boolean ? Value::boolean(false) : wholeResult(0, RInt);
            if (op == BinOp::Or && o == -1)
                return other.t == VType::Boolean ? Value::boolean(true) : wholeResult(-1, RInt);
            if (op == BinOp::Imp && a.t != VType::Null && o == 0)
                return Value::boolean(true);
            if (op == BinOp::Imp && b.t != VType::Null && o == -1)
                return Value::boolean(true);
        }
        return Value::null();
    }
    // Operands are rounded to whole numbers and combined bitwise. Eqv is the complement of Xor,
    // and Imp is (Not x) Or y, so True Imp False is ~(-1) | 0 = 0.
    int64_t x = wholeOperand(a), y = wholeOperand(b), r = 0;
    switch (op) {
    case BinOp::And:
        r = x & y;
        break;
    case BinOp::Or:
        r = x | y;
        break;
    case BinOp::Xor:
        r = x ^ y;
        break;
    case BinOp::Eqv:
        r = ~(x ^ y);
        break;
    case BinOp::Imp:
        r = ~x | y;
        break;
    default:
        raise(err::TypeMismatch);
    }
    // Two Booleans give a Boolean. Otherwise the value is narrowed to 16 bits when both operands
    // ranked as Integer, or to 32 bits otherwise, and wholeResult returns Integer or Long
    // accordingly; for example, 0 Eqv 0 is Integer -1.
    if (a.t == VType::Boolean && b.t == VType::Boolean)
        return Value::boolean(r != 0);
    bool small = rankOf(a.t) == RInt && rankOf(b.t) == RInt;
    return wholeResult(small ? int16_t(r) : int32_t(r), small ? RInt : RLong);
}

// Negation keeps the operand's type where it can. -(-32768) widens to Long 32768 through
// wholeResult, the most negative Currency raises Overflow, a Date stays a Date, and Empty becomes
// Integer 0. String and Double operands give a Double.
Value negate(const Value& a0) {
    if (a0.t == VType::Object)
        return negate(plainValue(a0));
    if (a0.t == VType::Null)
        return a0;
    Value a = numericOperand(a0);
    switch (a.t) {
    case VType::Boolean:
    case VType::Integer:
        return wholeResult(-int64_t(a.i), RInt);
    case VType::Long:
        return wholeResult(-int64_t(a.i), RLong);
    case VType::Single:
        return Value::single(-a.f);
    case VType::Currency:
        if (a.c == INT64_MIN)
            raise(err::Overflow);
        return Value::currency(-a.c);
    case VType::Date:
        return Value::date(-a.d);
    default:
        return Value::dbl(-toDouble(a));
    }
}

// Not flips a Boolean and otherwise complements the rounded whole value. Not 0 is -1 and Not 5 is
// -6, while Not 2.5 rounds to 2 and gives Long -3, because a Single does not rank as Integer.
Value logicalNot(const Value& a) {
    if (a.t == VType::Object)
        return logicalNot(plainValue(a));
    if (a.t == VType::Null)
        return a;
    if (a.t == VType::Boolean)
        return Value::boolean(a.i == 0);
    int64_t x = wholeOperand(a);
    return wholeResult(~x, rankOf(a.t) == RInt ? RInt : RLong);
}

namespace {

// One pattern element: a literal, ?, #, * or a character class.
struct LikeElem {
    // 'c' matches ch, '?' matches any byte, '#' a digit, '*' any run of bytes, and '[' a class.
    char kind; // 'c' literal, '?', '#', '*', '['
    unsigned char ch = 0;
    bool negate = false;
    // Each class member takes two bytes, low then high; a single character is stored as a range
    // with equal ends.
    std::string ranges; // pairs of (low, high)
};

// For a class, a byte matches when it lies in any range as it is or, with text set, when its
// lowercase form lies between the lowercased ends. negate then inverts the answer, so "[!a-c]"
// matches "d".
bool elemMatches(const LikeElem& e, unsigned char c, bool text) {
    auto fold = [&](unsigned char x) { return text ? (unsigned char)std::tolower(x) : x; };
    switch (e.kind) {
    case '?':
        return true;
    case '#':
        return std::isdigit(c);
    case 'c':
        return fold(e.ch) == fold(c);
    default: {
        bool in = false;
        for (size_t i = 0; i + 1 < e.ranges.size(); i += 2) {
            unsigned char lo = e.ranges[i], hi = e.ranges[i + 1];
            if ((c >= lo && c <= hi) || (text && fold(c) >= fold(lo) && fold(c) <= fold(hi)))
                in = true;
        }
        return in != e.negate;
    }
    }
}

} // namespace

// The pattern is compiled into elements first. A class runs from '[' to the first ']' after it,
// and a missing ']' raises InvalidCall. A leading '!' negates the class, and "x-y" is a range
// unless the '-' is the last character before ']', where it is literal. A range whose high end is
// below its low end raises InvalidCall.
bool likeMatch(std::string_view s, std::string_view pattern, bool text) {
    std::vector<LikeElem> elems;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        if (p == '*' || p == '?' || p == '#') {
            {
                LikeElem e{};
                e.kind = p;
                elems.push_back(e);
            }
        } else if (p == '[') {
            size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos)
                raise(err::InvalidCall);
            LikeElem e{};
            e.kind = '[';
            size_t j = i + 1;
            if (j < close && pattern[j] == '!')
                e.negate = true, ++j;
            for (; j < close; ++j) {
                unsigned char lo = pattern[j], hi = lo;
                if (j + 2 < close && pattern[j + 1] == '-')
                    hi = pattern[j + 2], j += 2;
                if (hi < lo)
                    raise(err::InvalidCall);
                e.ranges += char(lo);
                e.ranges += char(hi);
            }
            // A negated empty class "[!]" is kept, and because no range contains the byte it
            // matches any single character.
            if (e.ranges.empty() && !e.negate) {
                // "[]" matches the empty string: it is simply dropped.
            } else {
                elems.push_back(e);
            }
            i = close;
        } else {
            LikeElem e{};
            e.kind = 'c';
            e.ch = (unsigned char)p;
            elems.push_back(e);
        }
    }
    // Greedy match with backtracking to the last star: linear in practice, O(n*m) at worst.
    size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
    // Each step matches one element against one byte, and a star records its place and at first
    // matches nothing. On a mismatch after a star, the star absorbs one more byte and matching
    // restarts just after it. For "abcd" Like "a*d", d is tried against b and c before it matches
    // the final d.
    while (si < s.size()) {
        if (pi < elems.size() && elems[pi].kind != '*' &&
            elemMatches(elems[pi], (unsigned char)s[si], text)) {
            ++si, ++pi;
        } else if (pi < elems.size() && elems[pi].kind == '*') {
            starP = pi++;
            starS = si;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Leftover stars match the empty remainder, so "ab" Like "ab**" is True; any other unused
    // element means no match.
    while (pi < elems.size() && elems[pi].kind == '*')
        ++pi;
    return pi == elems.size();
}

} // namespace basic
