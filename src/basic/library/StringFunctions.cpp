// String functions of the runtime library: searching, replacing, splitting and joining, case and
// comparison, characters by code point, number bases, Format, and the String-typed $ forms of
// the functions that otherwise pass Null through.

#include "basic/Arrays.h"
#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/Format.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"
#include "unicode/CaseMapping.h"
#include "unicode/Utf8.h"

#include <algorithm>
#include <cctype>

namespace basic {

namespace {

using lib::given;

// Lowercases UTF-8 text for the comparisons that ignore case; also turns the names in the $ loop
// below into registry lookup keys.
std::string folded(std::string_view s) {
    return zk::unicode::lowerUtf8(s);
}

// Position of `needle` in `hay` at or after `from`, optionally ignoring case.
size_t findFrom(std::string_view hay, std::string_view needle, size_t from, bool text) {
    if (!text)
        return hay.find(needle, from);
    // Folds the whole text again on every call, so loops that search one text many times use
    // Searcher instead.
    return folded(hay).find(folded(needle), from);
}

// Repeated searches in one text: folds the text once when case is ignored (folding keeps
// every character's length, so positions stay the same).
class Searcher {
public:
    // When `text` is false the views refer to the caller's strings, which must outlive the
    // Searcher; when true they refer to its own folded copies.
    Searcher(std::string_view hay, std::string_view needle, bool text)
        : foldedHay_(text ? folded(hay) : std::string()),
          foldedNeedle_(text ? folded(needle) : std::string()), hay_(text ? foldedHay_ : hay),
          needle_(text ? foldedNeedle_ : needle) {}
    size_t find(size_t from) const { return hay_.find(needle_, from); }

private:
    // Declared before the views so they are built first and the views can point into them; a
    // copied Searcher would keep views into the source object's strings.
    std::string foldedHay_, foldedNeedle_;
    std::string_view hay_, needle_;
};

// The last match that ends at or before `end`.
size_t findLast(std::string_view hay, std::string_view needle, size_t end, bool text) {
    // A needle longer than the allowed part cannot match, and returning here also keeps `end -
    // needle.size()` from wrapping below zero.
    if (needle.size() > end)
        return std::string_view::npos;
    // rfind takes the last start position, so starting at most at end - size makes the match end
    // by `end`: end 5 with "lo" searches starts up to 3.
    size_t from = end - needle.size();
    if (!text)
        return hay.rfind(needle, from);
    return folded(hay).rfind(folded(needle), from);
}

// A one-dimensional String array with bounds 0 to n-1; with no items the bounds are 0 to -1, an
// empty array.
Value stringArray(const std::vector<std::string>& items, const Program& program) {
    Value arr = newArray({Bound{0, int32_t(items.size()) - 1}}, VType::String, -1, false, program);
    auto& data = static_cast<ArrayObj*>(arr.h)->data;
    for (size_t i = 0; i < items.size(); ++i)
        data[i] = Value::str(items[i]);
    return arr;
}

// Raises OutOfStringSpace once a result would pass maxStringLength.
void checkLength(size_t n) {
    if (n > maxStringLength)
        raise(err::OutOfStringSpace);
}

// The length in bytes of the character at s[i]: a byte that starts no UTF-8 sequence is one.
size_t sequenceLength(std::string_view s, size_t i) {
    return zk::unicode::decodeAt(s, i).length;
}

// bitsPerDigit 4 gives hexadecimal and 3 octal: each round takes the lowest digit with the mask
// and shifts it away, and the do-while makes 0 yield "0". Integer -1 becomes 0xFFFF, "FFFF" or
// "177777"; Long -1 gives "FFFFFFFF".
std::string toBase(const Value& v, int bitsPerDigit) {
    // A negative Integer shows its 16 bits, any other number its 32 bits as a Long.
    uint32_t n = v.t == VType::Integer || v.t == VType::Boolean ? uint16_t(int16_t(v.i))
                                                                : uint32_t(toLong(v));
    const char* digits = "0123456789ABCDEF";
    std::string out;
    uint32_t mask = (1u << bitsPerDigit) - 1;
    do {
        out += digits[n & mask];
        n >>= bitsPerDigit;
    } while (n);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

void registerStringFunctions(BuiltinRegistry& r) {
    // Positions here are 1-based byte offsets; with three or more arguments the first is the start
    // and the two texts shift along by one.
    r.add("InStr", 2, 4, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        int64_t start = 1;
        int first = 0;
        if (argc >= 3) {
            // A Null start is an error, while a Null text gives Null below.
            if (a[0].t == VType::Null)
                raise(err::InvalidUseOfNull);
            start = toLong(a[0]);
            if (start < 1)
                raise(err::InvalidCall);
            first = 1;
        }
        bool text = lib::textCompareArg(vm, a, argc, 3);
        const Value& hay = a[first];
        const Value& needle = a[first + 1];
        if (hay.t == VType::Null || needle.t == VType::Null)
            return Value::null();
        std::string h = toStr(hay), n = toStr(needle);
        // A start past the end gives 0 even for an empty needle; a valid start with an empty
        // needle returns the start itself.
        if (size_t(start) > h.size())
            return Value::lng(0);
        if (n.empty())
            return Value::lng(int32_t(start));
        // InStr(3, "abcabc", "c") searches from offset 2, finds it there and returns 3.
        size_t pos = findFrom(h, n, size_t(start - 1), text);
        return Value::lng(pos == std::string::npos ? 0 : int32_t(pos + 1));
    });
    // Start -1, also the default, means the whole text; otherwise the match must end at or before
    // position `start`.
    r.add("InStrRev", 2, 4, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        int32_t start = lib::longArg(a, argc, 2, -1);
        if (start == 0 || start < -1)
            raise(err::InvalidCall);
        bool text = lib::textCompareArg(vm, a, argc, 3);
        if (a[0].t == VType::Null || a[1].t == VType::Null)
            return Value::null();
        std::string h = toStr(a[0]), n = toStr(a[1]);
        size_t end = start == -1 ? h.size() : size_t(start);
        if (end > h.size())
            return Value::lng(0);
        if (n.empty())
            return Value::lng(int32_t(end));
        // InStrRev("abcabc", "bc", 4): end 4, the last start allowed is offset 2, "bc" is found at
        // offset 1, so 2 is returned.
        size_t pos = findLast(h, n, end, text);
        return Value::lng(pos == std::string::npos ? 0 : int32_t(pos + 1));
    });
    r.add("Replace", 3, 6, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        // Null in the text, find or replacement raises; the optional arguments follow longArg and
        // textCompareArg.
        for (int i = 0; i < 3; ++i)
            if (a[i].t == VType::Null)
                raise(err::InvalidUseOfNull);
        int32_t start = lib::longArg(a, argc, 3, 1);
        // Count -1 replaces every match.
        int32_t count = lib::longArg(a, argc, 4, -1);
        if (start < 1 || count < -1)
            raise(err::InvalidCall);
        bool text = lib::textCompareArg(vm, a, argc, 5);
        std::string s = toStr(a[0]), find = toStr(a[1]), with = toStr(a[2]);
        // The result starts at `start`: what lies before it is dropped.
        if (size_t(start) > s.size())
            return Value::str("");
        // Replace("aXbXc", "X", "-", 3) keeps "bXc" and returns "b-c".
        s.erase(0, size_t(start - 1));
        if (find.empty() || count == 0)
            return Value::str(s);
        std::string out;
        size_t from = 0;
        Searcher searcher(s, find, text);
        // Each search resumes after the matched text, so matches never overlap and the inserted
        // text is never searched.
        for (int32_t done = 0; count == -1 || done < count; ++done) {
            size_t pos = searcher.find(from);
            if (pos == std::string::npos)
                break;
            out.append(s, from, pos - from);
            out += with;
            // Checked inside the loop so a growing result stops as soon as it is too long.
            checkLength(out.size());
            from = pos + find.size();
        }
        out.append(s, from);
        checkLength(out.size());
        return Value::str(std::move(out));
    });
    // The delimiter defaults to one blank; limit -1 means no limit, and a limit n gives at most n
    // items, the last holding the rest of the text.
    r.add("Split", 1, 4, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        if (a[0].t == VType::Null || (given(a, argc, 1) && a[1].t == VType::Null))
            raise(err::InvalidUseOfNull);
        std::string s = toStr(a[0]);
        std::string delim = given(a, argc, 1) ? toStr(a[1]) : " ";
        int32_t limit = lib::longArg(a, argc, 2, -1);
        if (limit < -1)
            raise(err::InvalidCall);
        bool text = lib::textCompareArg(vm, a, argc, 3);
        std::vector<std::string> items;
        // Empty text or limit 0 gives the empty array, not one empty item.
        if (s.empty() || limit == 0)
            return stringArray(items, vm.program());
        // An empty delimiter gives the whole text as the only item.
        if (delim.empty()) {
            items.push_back(s);
            return stringArray(items, vm.program());
        }
        size_t from = 0;
        Searcher searcher(s, delim, text);
        // Split("a,b,c", ",", 2) stops after "a" and then adds "b,c"; adjacent delimiters yield
        // empty items.
        while (limit == -1 || int32_t(items.size()) < limit - 1) {
            size_t pos = searcher.find(from);
            if (pos == std::string::npos)
                break;
            items.push_back(s.substr(from, pos - from));
            from = pos + delim.size();
        }
        items.push_back(s.substr(from));
        return stringArray(items, vm.program());
    });
    // Only one-dimensional arrays; each element goes through toStr, and the length is checked
    // after each one.
    r.add("Join", 1, 2, VType::String, [](BasicVm&, Value* a, int argc) {
        ArrayObj& arr = asArray(a[0]);
        if (arr.bounds.size() != 1)
            raise(err::InvalidCall);
        std::string delim = given(a, argc, 1) ? toStr(a[1]) : " ";
        std::string out;
        for (size_t i = 0; i < arr.data.size(); ++i) {
            if (i)
                out += delim;
            out += toStr(arr.data[i]);
            checkLength(out.size());
        }
        return Value::str(std::move(out));
    });
    // Keeps the elements that contain `match` when `include` is true, and those that lack it
    // otherwise; an empty match is found in every element.
    r.add("Filter", 2, 4, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        ArrayObj& arr = asArray(a[0]);
        if (arr.bounds.size() != 1)
            raise(err::InvalidCall);
        if (a[1].t == VType::Null)
            raise(err::InvalidUseOfNull);
        std::string match = toStr(a[1]);
        bool include = given(a, argc, 2) ? toBool(a[2]) : true;
        bool text = lib::textCompareArg(vm, a, argc, 3);
        std::vector<std::string> items;
        for (const Value& v : arr.data) {
            std::string s = toStr(v);
            bool found = findFrom(s, match, 0, text) != std::string::npos;
            if (found == include)
                items.push_back(std::move(s));
        }
        return stringArray(items, vm.program());
    });
    // The compare argument is checked before the Null test, so a bad compare value raises even
    // when a text is Null.
    r.add("StrComp", 2, 3, VType::Empty, [](BasicVm& vm, Value* a, int argc) {
        bool text = lib::textCompareArg(vm, a, argc, 2);
        if (a[0].t == VType::Null || a[1].t == VType::Null)
            return Value::null();
        std::string x = toStr(a[0]), y = toStr(a[1]);
        if (text)
            x = folded(x), y = folded(y);
        // Compares bytes, raw or folded, and narrows the result to -1, 0 or 1.
        int c = x.compare(y);
        return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
    });
    r.add("StrReverse", 1, 1, VType::String, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            raise(err::InvalidUseOfNull);
        std::string s = toStr(a[0]), out;
        out.reserve(s.size());
        // Reversed by character, so that UTF-8 sequences stay whole.
        for (size_t i = 0; i < s.size();) {
            // Each character's bytes go to the front in their own order: "aé" becomes "éa" with
            // é's two bytes intact.
            size_t len = sequenceLength(s, i);
            out.insert(0, s, i, len);
            i += len;
        }
        return Value::str(std::move(out));
    });
    r.add("String", 2, 2, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null || a[1].t == VType::Null)
            return Value::null();
        int32_t n = toLong(a[0]);
        if (n < 0)
            raise(err::InvalidCall);
        std::string unit;
        // A String repeats its first whole character; a number gives one byte, its low eight bits,
        // so String(3, 65) is "AAA".
        if (a[1].t == VType::String) {
            std::string_view s = a[1].strView();
            if (s.empty())
                raise(err::InvalidCall);
            unit = std::string(s.substr(0, sequenceLength(s, 0)));
        } else {
            unit = std::string(1, char(toLong(a[1]) & 0xFF));
        }
        // Checked before reserving, so a huge count raises instead of allocating.
        checkLength(size_t(n) * unit.size());
        std::string out;
        out.reserve(size_t(n) * unit.size());
        for (int32_t i = 0; i < n; ++i)
            out += unit;
        return Value::str(std::move(out));
    });
    r.add("ChrW", 1, 1, VType::String, [](BasicVm&, Value* a, int) {
        int32_t c = toLong(a[0]);
        // -32768 to -1 are read as 16-bit codes: -1 becomes 65535.
        if (c < 0 && c >= -32768)
            c += 65536;
        // Surrogate halves and values past the last code point have no UTF-8 encoding.
        if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            raise(err::InvalidCall);
        std::string text;
        zk::unicode::appendUtf8(text, char32_t(c));
        return Value::str(std::move(text));
    });
    r.add("AscW", 1, 1, VType::Long, [](BasicVm&, Value* a, int) {
        std::string s = toStr(a[0]);
        if (s.empty())
            raise(err::InvalidCall);
        // Returns the code point of the first character, however many bytes it takes.
        return Value::lng(int32_t(zk::unicode::decodeAt(s, 0).character));
    });
    r.add("Hex", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        // Null passes through here; Hex$ turns it into an error.
        if (a[0].t == VType::Null)
            return a[0];
        return Value::str(toBase(a[0], 4));
    });
    r.add("Oct", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        return Value::str(toBase(a[0], 3));
    });
    r.add("Format", 1, 4, VType::Empty, [](BasicVm&, Value* a, int argc) {
        // An omitted or Null pattern becomes the empty pattern.
        std::string pattern = given(a, argc, 1) && a[1].t != VType::Null ? toStr(a[1]) : "";
        int firstDay = lib::longArg(a, argc, 2, 1);
        int firstWeek = lib::longArg(a, argc, 3, 1);
        // firstDay takes 0 to 7 and firstWeek 0 to 3.
        if (firstDay < 0 || firstDay > 7 || firstWeek < 0 || firstWeek > 3)
            raise(err::InvalidCall);
        return lib::formatValue(a[0], pattern, firstDay, firstWeek);
    });
    r.add("FormatDateTime", 1, 2, VType::String, [](BasicVm&, Value* a, int argc) {
        if (a[0].t == VType::Null)
            raise(err::TypeMismatch);
        double d = toDate(a[0]);
        // 0 general date, 1 long date, 2 short date, 3 long time, 4 short time; any other value
        // raises.
        switch (lib::longArg(a, argc, 1, 0)) {
        case 0:
            return Value::str(lib::generalDate(d));
        case 1:
            return Value::str(lib::formatDatePattern(d, "dddd, mmmm dd, yyyy"));
        case 2:
            return Value::str(lib::formatDatePattern(d, "mm/dd/yyyy"));
        case 3:
            return Value::str(lib::formatDatePattern(d, "h:nn:ss AM/PM"));
        case 4:
            return Value::str(lib::formatDatePattern(d, "hh:nn"));
        default:
            raise(err::InvalidCall);
        }
    });

    r.add("UCase", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        return a[0].t == VType::Null ? a[0] : Value::str(zk::unicode::upperUtf8(toStr(a[0])));
    });
    r.add("LCase", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        return a[0].t == VType::Null ? a[0] : Value::str(zk::unicode::lowerUtf8(toStr(a[0])));
    });

    // The $ forms return a String: Null, which the plain forms pass through, is an error.
    for (const char* name : {"Left", "Right", "Mid", "UCase", "LCase", "Trim", "LTrim", "RTrim",
                             "Space", "Str", "Chr", "ChrW", "String", "Hex", "Oct", "Format"}) {
        // Only functions already registered when this runs get a $ form; names not found yet are
        // skipped.
        int index = r.find(folded(name));
        if (index < 0)
            continue;
        // A copy, so the wrapper keeps its own function after the registry changes.
        Builtin plain = r.at(index);
        r.add(std::string(name) + "$", plain.minArgs, plain.maxArgs, VType::String,
              [fn = plain.fn](BasicVm& vm, Value* a, int argc) {
                  // Every given argument is checked, optional ones included.
                  for (int i = 0; i < argc; ++i)
                      if (a[i].t == VType::Null)
                          raise(err::InvalidUseOfNull);
                  Value v = fn(vm, a, argc);
                  // A non-String result of the plain function goes through toStr.
                  return v.t == VType::String ? v : Value::str(toStr(v));
              });
    }
}

} // namespace basic
