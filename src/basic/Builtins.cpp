/*
 * Fills and queries the table of built-in functions and library constants, and registers the
 * functions that belong to the language. Names are case-insensitive: byName_ maps each lower-case
 * name to its index in builtins_, and a re-registration overwrites the entry at that index instead
 * of appending. Each built-in is a lambda over the VM, the argument array and its count; the
 * compiler has already checked the count against minArgs and maxArgs, so bodies read a[0] freely
 * and test trailing optional ones with `given`. Many string and math functions return a Null
 * argument unchanged, while the conversions raise Invalid use of Null.
 */
#include "basic/Builtins.h"

#include "basic/Arrays.h"
#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Operators.h"
#include "basic/Vm.h"

#include <cctype>
#include <cmath>

namespace basic {

// The key is the lower-case name while the stored Builtin keeps the spelling given, which
// TypeName-style messages can show.
void BuiltinRegistry::add(std::string name, int minArgs, int maxArgs, VType returnType,
                          BuiltinFn fn) {
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    Builtin b{std::move(name), minArgs, maxArgs, returnType, std::move(fn)};
    auto it = byName_.find(lower);
    // Replacing in place keeps the index, so an index that find returned earlier now reaches the
    // new function.
    if (it != byName_.end()) {
        builtins_[size_t(it->second)] = std::move(b);
        return;
    }
    byName_[lower] = int(builtins_.size());
    builtins_.push_back(std::move(b));
}

// Constants live in a vector searched linearly; a repeated name overwrites its value and keeps its
// position.
void BuiltinRegistry::addConstant(std::string name, Value value) {
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, v] : constants_)
        if (n == name) {
            v = std::move(value);
            return;
        }
    constants_.emplace_back(std::move(name), std::move(value));
}

// The caller must pass the name already in lower case; -1 when nothing is registered under it.
int BuiltinRegistry::find(std::string_view lowerName) const {
    auto it = byName_.find(std::string(lowerName));
    return it == byName_.end() ? -1 : it->second;
}

namespace {

// An optional argument counts as given only when it lies within argc and is not Missing, which is
// what the compiler pushes for a gap such as f(1, , 3).
bool given(const Value* args, int argc, int i) {
    return i < argc && args[i].t != VType::Missing;
}

// Whole-number argument that must not be negative.
int64_t countArg(const Value& v) {
    // toLong yields an int32, so its own conversion errors surface first; a negative count then
    // raises Invalid procedure call.
    int32_t n = toLong(v);
    if (n < 0)
        raise(err::InvalidCall);
    return n;
}

// Int (floorMode) rounds down and Fix rounds toward zero: -2.5 gives -3 and -2, 2.5 gives 2 for
// both. Integer and Long come back as they are, Empty becomes Integer 0, Boolean its integer
// value, and Null stays Null.
Value rounding(const Value& v, bool floorMode) {
    switch (v.t) {
    case VType::Null:
        return v;
    case VType::Empty:
        return Value::integer(0);
    case VType::Boolean:
        return Value::integer(v.i);
    case VType::Integer:
    case VType::Long:
        return v;
    case VType::Single:
        return Value::single(floorMode ? std::floor(v.f) : std::trunc(v.f));
    case VType::Currency: {
        // Currency is a scaled integer, and integer division truncates toward zero: -2.5 held as
        // -2.5 times the scale gives -2 times the scale, and floor mode, seeing a remainder,
        // subtracts one more scale to reach -3.
        int64_t q = v.c / currencyScale * currencyScale;
        if (floorMode && v.c < 0 && q != v.c)
            q -= currencyScale;
        return Value::currency(q);
    }
    case VType::Date:
        return Value::date(floorMode ? std::floor(v.d) : std::trunc(v.d));
    default: {
        double d = toDouble(v);
        return Value::dbl(floorMode ? std::floor(d) : std::trunc(d));
    }
    }
}

Value boundOf(Value* args, int argc, bool upper) {
    ArrayObj& a = asArray(args[0]);
    // Dimensions count from 1 and default to 1; UBound(a, 2) on a one-dimensional array, or any
    // dimension 0 or below, raises Subscript out of range.
    int64_t dim = given(args, argc, 1) ? toLong(args[1]) : 1;
    if (dim < 1 || size_t(dim) > a.bounds.size())
        raise(err::SubscriptOutOfRange);
    const Bound& b = a.bounds[size_t(dim - 1)];
    return Value::lng(upper ? b.upper : b.lower);
}

// Val: the number at the start of a text; blanks are skipped, anything else ends it.
double valOf(std::string_view s) {
    // Every blank is dropped, not only the leading ones, so "1 2 3" reads as 123.
    std::string compact;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    // A text beginning with & keeps its first two characters and then any hex digits that follow:
    // "&H1Fzz" becomes "&H1F"; when that does not parse the result is 0.
    if (compact.size() > 1 && compact[0] == '&') {
        size_t end = 2;
        while (end < compact.size() && std::isxdigit(static_cast<unsigned char>(compact[end])))
            ++end;
        if (auto d = parseNumber(compact.substr(0, end)))
            return *d;
        return 0;
    }
    // Longest prefix that reads as a number.
    for (size_t len = std::min<size_t>(compact.size(), 400); len > 0; --len)
        if (auto d = parseNumber(compact.substr(0, len)))
            return *d;
    return 0;
}

} // namespace

// Each function below is described in docs/basic-language.md, "Conversions and core functions".
void registerCoreBuiltins(BuiltinRegistry& r) {
    // Each conversion takes exactly one argument; Null raises before convertTo runs, and
    // convertTo's own errors propagate unchanged.
    auto conv = [&r](const char* name, VType t) {
        r.add(name, 1, 1, t, [t](BasicVm&, Value* a, int) {
            if (a[0].t == VType::Null)
                raise(err::InvalidUseOfNull);
            return convertTo(a[0], t);
        });
    };
    conv("CBool", VType::Boolean);
    conv("CInt", VType::Integer);
    conv("CLng", VType::Long);
    conv("CSng", VType::Single);
    conv("CDbl", VType::Double);
    conv("CCur", VType::Currency);
    conv("CDate", VType::Date);
    conv("CStr", VType::String);
    // A return type of Empty means the result is a Variant, so CVar hands back its argument with
    // whatever tag it has.
    r.add("CVar", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) { return a[0]; });

    r.add("Int", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) { return rounding(a[0], true); });
    r.add("Fix", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) { return rounding(a[0], false); });
    r.add("Abs", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        const Value& v = a[0];
        if (v.t == VType::Null)
            return v;
        // The sign test goes through compare against Integer 0, so it works for every numeric tag
        // and for numeric strings; a negative value is negated, a non-negative String becomes a
        // Double and Empty becomes Integer 0.
        if (compare(BinOp::Lt, v, Value::integer(0), false).i)
            return negate(v);
        return v.t == VType::String  ? Value::dbl(toDouble(v))
               : v.t == VType::Empty ? Value::integer(0)
                                     : v;
    });
    r.add("Sgn", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        double d = toDouble(a[0]);
        // Sgn always answers an Integer -1, 0 or 1, whatever the argument's tag.
        return Value::integer(d > 0 ? 1 : d < 0 ? -1 : 0);
    });
    r.add("Sqr", 1, 1, VType::Double, [](BasicVm&, Value* a, int) {
        double d = toDouble(a[0]);
        if (d < 0)
            raise(err::InvalidCall);
        return Value::dbl(std::sqrt(d));
    });

    r.add("Len", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        // A String is measured in bytes of its stored text; any other value by the length of its
        // toStr text.
        if (a[0].t == VType::String)
            return Value::lng(int32_t(a[0].strView().size()));
        return Value::lng(int32_t(toStr(a[0]).size()));
    });
    r.add("Mid", 2, 3, VType::Empty, [](BasicVm&, Value* a, int argc) {
        if (a[0].t == VType::Null)
            return a[0];
        // Start counts from 1 and must be at least 1; the length defaults to the rest of the text.
        // A start past the end gives "", and substr clamps a long length: Mid("abcd", 3, 10) gives
        // "cd".
        int64_t start = toLong(a[1]);
        if (start < 1)
            raise(err::InvalidCall);
        std::string tmp;
        // tmp keeps a converted copy alive for as long as the view `s` points into it.
        std::string_view s =
            a[0].t == VType::String ? a[0].strView() : (tmp = toStr(a[0]), std::string_view(tmp));
        int64_t len = given(a, argc, 2) ? countArg(a[2]) : int64_t(s.size());
        if (size_t(start) > s.size())
            return Value::str("");
        return Value::str(std::string(s.substr(size_t(start - 1), size_t(len))));
    });
    r.add("Left", 2, 2, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        std::string s = toStr(a[0]);
        // substr clamps a count beyond the text, so Left("ab", 5) gives "ab".
        return Value::str(s.substr(0, size_t(countArg(a[1]))));
    });
    r.add("Right", 2, 2, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        std::string s = toStr(a[0]);
        // n is clamped to the text length, so the subtraction below never wraps: Right("abc", 5)
        // gives "abc".
        size_t n = std::min(s.size(), size_t(countArg(a[1])));
        return Value::str(s.substr(s.size() - n));
    });
    r.add("Chr", 1, 1, VType::String, [](BasicVm&, Value* a, int) {
        // Only single-byte codes 0 to 255 are accepted; anything else raises Invalid procedure
        // call.
        int32_t c = toLong(a[0]);
        if (c < 0 || c > 255)
            raise(err::InvalidCall);
        return Value::str(std::string(1, char(c)));
    });
    r.add("Asc", 1, 1, VType::Integer, [](BasicVm&, Value* a, int) {
        std::string_view s;
        std::string tmp;
        if (a[0].t == VType::String)
            s = a[0].strView();
        else
            s = tmp = toStr(a[0]);
        if (s.empty())
            raise(err::InvalidCall);
        // The first byte is read as unsigned, so Asc always answers 0 to 255; an empty text
        // raises.
        return Value::integer(static_cast<unsigned char>(s[0]));
    });
    // Wraps a string-to-string function as a built-in that passes Null through and converts any
    // other argument with toStr first.
    auto strFn = [&r](const char* name, std::string (*f)(std::string)) {
        r.add(name, 1, 1, VType::Empty, [f](BasicVm&, Value* a, int) {
            if (a[0].t == VType::Null)
                return a[0];
            return Value::str(f(toStr(a[0])));
        });
    };
    // Only spaces are trimmed, not tabs; a text of nothing but spaces becomes "".
    strFn("Trim", [](std::string s) {
        size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos)
            return std::string();
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    });
    strFn("LTrim", [](std::string s) {
        size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    });
    strFn("RTrim", [](std::string s) {
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? std::string() : s.substr(0, e + 1);
    });
    r.add("Space", 1, 1, VType::String, [](BasicVm&, Value* a, int) {
        // A negative count raises through countArg, and one above maxStringLength raises Out of
        // string space before any memory is taken.
        int64_t n = countArg(a[0]);
        if (size_t(n) > maxStringLength)
            raise(err::OutOfStringSpace);
        return Value::str(std::string(size_t(n), ' '));
    });
    r.add("Str", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        // A String argument is read as a number first, so Str of a numeric text is reformatted as
        // that number.
        std::string s = toStr(a[0].t == VType::String ? Value::dbl(toDouble(a[0])) : a[0]);
        // A fraction shows no zero before its point: " .5", "-.5".
        if (s.size() > 1 && s[0] == '0' && s[1] == '.')
            s.erase(0, 1);
        else if (s.size() > 2 && s[0] == '-' && s[1] == '0' && s[2] == '.')
            s.erase(1, 1);
        // A non-negative number gets a leading space where a minus would stand; Booleans get none.
        if (a[0].t != VType::Boolean && !s.empty() && s[0] != '-')
            s.insert(s.begin(), ' ');
        return Value::str(s);
    });
    // Val never raises on unreadable text: it answers 0.
    r.add("Val", 1, 1, VType::Double,
          [](BasicVm&, Value* a, int) { return Value::dbl(valOf(toStr(a[0]))); });

    r.add("LBound", 1, 2, VType::Long,
          [](BasicVm&, Value* a, int n) { return boundOf(a, n, false); });
    r.add("UBound", 1, 2, VType::Long,
          [](BasicVm&, Value* a, int n) { return boundOf(a, n, true); });
    r.add("Array", 0, -1, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        // A zero-based dynamic Variant array with one element per argument; with no arguments its
        // bounds are 0 to -1 and it holds nothing. The compiler also calls this to pack a
        // ParamArray.
        Value arr = newArray({Bound{0, argc - 1}}, VType::Empty, -1, false, vm.program());
        auto& data = static_cast<ArrayObj*>(arr.h)->data;
        // The array arrives filled with defaults, which the arguments then overwrite in order.
        for (int i = 0; i < argc; ++i)
            data[size_t(i)] = a[i];
        return arr;
    });

    r.add("IsEmpty", 1, 1, VType::Boolean,
          [](BasicVm&, Value* a, int) { return Value::boolean(a[0].t == VType::Empty); });
    r.add("IsNull", 1, 1, VType::Boolean,
          [](BasicVm&, Value* a, int) { return Value::boolean(a[0].t == VType::Null); });
    r.add("IsArray", 1, 1, VType::Boolean,
          [](BasicVm&, Value* a, int) { return Value::boolean(a[0].t == VType::Array); });
    r.add("IsObject", 1, 1, VType::Boolean,
          [](BasicVm&, Value* a, int) { return Value::boolean(a[0].t == VType::Object); });
    r.add("IsMissing", 1, 1, VType::Boolean,
          [](BasicVm&, Value* a, int) { return Value::boolean(a[0].t == VType::Missing); });
    r.add("IsNumeric", 1, 1, VType::Boolean, [](BasicVm&, Value* a, int) {
        const Value& v = a[0];
        if (v.t == VType::String)
            return Value::boolean(parseNumber(v.strView()).has_value());
        // Empty counts as numeric, but Date does not, although its tag is numeric.
        return Value::boolean(v.t == VType::Empty || (v.isNumericTag() && v.t != VType::Date));
    });
    r.add("IsDate", 1, 1, VType::Boolean, [](BasicVm&, Value* a, int) {
        const Value& v = a[0];
        if (v.t == VType::String)
            return Value::boolean(parseDate(v.strView()).has_value());
        return Value::boolean(v.t == VType::Date);
    });
    r.add("TypeName", 1, 1, VType::String, [](BasicVm& vm, Value* a, int) {
        const Value& v = a[0];
        // An array's name is its element type's name plus "()": "Variant()" for Variant elements,
        // the record's declared name for record elements.
        if (v.t == VType::Array) {
            const ArrayObj& arr = *static_cast<ArrayObj*>(v.h);
            if (arr.elemType == VType::Record)
                return Value::str(vm.program().records[size_t(arr.recordType)].name + "()");
            return Value::str(std::string(arr.elemType == VType::Empty
                                              ? "Variant"
                                              : typeName(Value::tagged(arr.elemType))) +
                              "()");
        }
        if (v.t == VType::Record)
            return Value::str(
                vm.program().records[size_t(static_cast<RecordObj*>(v.h)->typeIndex)].name);
        // An object with a handle names itself; an object variable set to Nothing falls through to
        // typeName.
        if (v.t == VType::Object && v.h)
            return Value::str(static_cast<BasicObject*>(v.h)->typeName());
        return Value::str(typeName(v));
    });
    r.add("VarType", 1, 1, VType::Integer, [](BasicVm&, Value* a, int) {
        const Value& v = a[0];
        if (v.t == VType::Array) {
            VType e = static_cast<ArrayObj*>(v.h)->elemType;
            // An array answers 8192 plus its element's code, with 12 for Variant elements; other
            // values answer varType directly.
            return Value::integer(8192 + (e == VType::Empty ? 12 : varType(Value::tagged(e))));
        }
        return Value::integer(varType(v));
    });
}

} // namespace basic
