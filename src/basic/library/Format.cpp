/*
 * Formats a Value as text under a pattern string: numbers, dates and times, and text each have
 * their own pattern language. formatValue rejects object, array and record values, handles an
 * empty pattern and Null, and resolves the general and named formats. It then classifies the
 * pattern and sends the value down one path. On the number path, splitSections picks the positive,
 * negative or zero section, parseNumberPattern turns it into tokens, and formatNumberSection
 * rounds decimal digit strings and lays them into the tokens. Date patterns are walked field by
 * field over splitDate's parts, and text patterns fill '@'/'&' placeholders one code point at a
 * time.
 */
#include "basic/library/Format.h"

#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/library/Calendar.h"
#include "unicode/Utf8.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace basic::lib {

namespace {

// These three built-in patterns are reused by the "ddddd"/"dddddd" and "ttttt" runs, by
// generalDate and by the named date formats.
constexpr std::string_view shortDate = "mm/dd/yyyy";
constexpr std::string_view longDate = "dddd, mmmm dd, yyyy";
constexpr std::string_view longTime = "h:nn:ss AM/PM";

char lowerChar(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// The comparison is ASCII case-insensitive through lowerChar, and strings of different lengths
// never compare equal.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i]))
            return false;
    return true;
}

// Matches `prefix` case-insensitively at position `at`; every caller passes an `at` inside s.
bool startsWithI(std::string_view s, size_t at, std::string_view prefix) {
    return s.size() - at >= prefix.size() && iequals(s.substr(at, prefix.size()), prefix);
}

// Sections separated by ';' outside quotes and escapes.
std::vector<std::string_view> splitSections(std::string_view p) {
    // A '"' toggles quoting, and a backslash outside quotes skips the next character, so an
    // escaped or quoted ';' never splits. The result always holds at least one section, and a
    // trailing ';' yields an empty last one: "0;;" gives {"0", "", ""}.
    std::vector<std::string_view> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '"')
            quoted = !quoted;
        else if (p[i] == '\\' && !quoted)
            ++i;
        else if (p[i] == ';' && !quoted) {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(p.substr(start));
    return out;
}

enum class PatternKind { Number, Date, Text, Literal };

// Quoted and escaped characters are skipped. Any '@' or '&' makes the pattern Text at once. A '0'
// or '#' makes it Number even if date letters also appear, so "0.00 d" is Number and "hh:nn" is
// Date; with neither, the result is Literal.
PatternKind classify(std::string_view p) {
    bool digits = false, date = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            i = end == std::string_view::npos ? p.size() : end;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '@' || c == '&')
            return PatternKind::Text;
        if (c == '0' || c == '#')
            digits = true;
        else if (std::string_view("dDmMyYhHnNsSwWqQcCtT").find(c) != std::string_view::npos ||
                 startsWithI(p, i, "am/pm") || startsWithI(p, i, "a/p") || c == '/' || c == ':')
            date = true;
    }
    return digits ? PatternKind::Number : date ? PatternKind::Date : PatternKind::Literal;
}

// ---- numbers ----

// A number >= 0 as decimal digits with the point after `point` of them (point may lie
// before the first digit or beyond the last).
struct DecimalDigits {
    // Unsigned digits only; the sign is handled by the callers.
    std::string digits;
    int point = 0;
};

// v's 15 significant digits (so 2.675 rounds to 2.68 as written, not as stored).
DecimalDigits digitsOf(double v) {
    // "%.14e" prints one digit before the point and 14 after, which is 15 significant digits. The
    // point lies one place past the printed exponent: 2.675 prints "2.67500000000000e+00", giving
    // digits "267500000000000" and point 1.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    DecimalDigits d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            d.digits += *p;
    d.point = std::atoi(p + 1) + 1;
    return d;
}

// A Currency's every digit: its value is exact to the last of its four decimals.
DecimalDigits digitsOf(std::uint64_t tenThousandths) {
    // For example, 12345 (1.2345) gives digits "12345" with point 1, and 5 (0.0005) gives "5" with
    // point -3.
    return {std::to_string(tenThousandths), int(std::to_string(tenThousandths).size()) - 4};
}

// The digits rounded half away from zero to `decimals` places.
void roundDecimal(DecimalDigits number, int decimals, std::string& whole, std::string& frac) {
    // The digits are left-padded with zeros until the point is at 0, then right-padded so that
    // index `keep` holds the deciding digit. Example: "2675…" with point 1 and 2 decimals gives
    // keep 3; the digit there is '5', so the result rounds up to "268", and the output is whole
    // "2", frac "68".
    std::string digits = std::move(number.digits);
    int point = number.point;
    if (point <= 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    if (int(digits.size()) < point + decimals + 1)
        digits.append(size_t(point + decimals + 1 - int(digits.size())), '0');
    size_t keep = size_t(point + decimals);
    // The magnitude is never negative here, so rounding half up is rounding half away from zero.
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    // The carry turns trailing 9s into 0s; if every digit was 9, a leading 1 is added: "99"
    // becomes "100", and the point moves from 1 to 2, giving whole "10" and frac "0".
    if (up) {
        int i = int(keep) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i >= 0)
            ++digits[size_t(i)];
        else {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    // frac always has exactly `decimals` digits; whole loses its leading zeros and is empty for
    // values below one.
    whole = digits.substr(0, size_t(point));
    frac = digits.substr(size_t(point));
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

// A number to format: a Double's value, and for a Currency its exact magnitude as well.
struct Magnitude {
    double value = 0; // >= 0
    // Set only for a Currency. It replaces `value` for exact rounding except in scientific
    // patterns.
    std::optional<std::uint64_t> tenThousandths;
};

// One pattern element, in order. A digit token holds '0' (counts toward the minimum digits) or
// '#'.
struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent, ExpDigit } kind;
    std::string text; // Literal: the text; digits: '0' or '#'; Exponent: "E+" / "e-"...
};

struct NumberPattern {
    std::vector<Token> tokens;
    // intZeros is the count of '0's in the whole part; fracZeros is the position of the last '0'
    // after the point, which is how many decimals are always kept; fracPlaces is how many decimals
    // the value is rounded to. For "#,##0.0#" these are intPlaces 4, intZeros 1, fracPlaces 2,
    // fracZeros 1, grouping true.
    int intZeros = 0, intPlaces = 0, fracZeros = 0, fracPlaces = 0, expZeros = 0;
    bool grouping = false, scientific = false;
    // scale counts the commas that divide by a thousand; percents counts the '%' signs, and each
    // one multiplies by 100.
    int scale = 0, percents = 0;
};

NumberPattern parseNumberPattern(std::string_view s) {
    NumberPattern np;
    bool afterPoint = false, inExp = false;
    std::vector<size_t> commas; // token index where a comma stood, in the whole-number part
    // Adjacent literal pieces merge into one token, so quoted text, escapes and plain characters
    // interleave cheaply.
    auto literal = [&](std::string text) {
        if (!np.tokens.empty() && np.tokens.back().kind == Token::Literal)
            np.tokens.back().text += text;
        else
            np.tokens.push_back({Token::Literal, std::move(text)});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos)
                end = s.size();
            // An unterminated quote takes the rest of the pattern as literal text.
            literal(std::string(s.substr(i + 1, end - i - 1)));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < s.size())
                literal(std::string(1, s[++i]));
        } else if (c == '0' || c == '#') {
            if (inExp) {
                np.tokens.push_back({Token::ExpDigit, std::string(1, c)});
                np.expZeros += c == '0';
            } else if (afterPoint) {
                np.tokens.push_back({Token::FracDigit, std::string(1, c)});
                ++np.fracPlaces;
                if (c == '0')
                    np.fracZeros = np.fracPlaces;
            } else {
                np.tokens.push_back({Token::IntDigit, std::string(1, c)});
                ++np.intPlaces;
                np.intZeros += c == '0';
            }
        } else if (c == '.' && !afterPoint && !inExp) {
            afterPoint = true;
            np.tokens.push_back({Token::Point, "."});
        } else if (c == ',' && !afterPoint && !inExp) {
            commas.push_back(np.tokens.size());
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() &&
                   (s[i + 1] == '+' || s[i + 1] == '-') && !inExp) {
            inExp = true;
            np.scientific = true;
            // The token keeps the letter's case and the sign character, because the output copies
            // both.
            np.tokens.push_back({Token::Exponent, std::string(s.substr(i, 2))});
            ++i;
        } else {
            if (c == '%')
                ++np.percents;
            literal(std::string(1, c));
        }
    }
    // A comma followed by a whole-number digit groups thousands; one after the last digit
    // divides by a thousand.
    for (size_t at : commas) {
        // A comma groups only if a whole-number digit token follows it before the point. In
        // "#,##0" it does. In "0,," neither comma has a digit after it, so scale becomes 2 and the
        // value is divided by a million.
        bool digitAfter = false;
        for (size_t k = at; k < np.tokens.size() && np.tokens[k].kind != Token::Point; ++k)
            if (np.tokens[k].kind == Token::IntDigit)
                digitAfter = true;
        if (digitAfter)
            np.grouping = true;
        else
            ++np.scale;
    }
    return np;
}

// A comma goes before each group of three digits counted from the right: "1234567" gives
// "1,234,567". An empty string stays empty.
std::string groupThousands(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Spreads `units` over `places` placeholders from the right; the first placeholder takes
// whatever is left over on the left.
std::vector<std::string> spread(const std::string& units, int places) {
    // For example, units "12345" over 3 places gives {"123", "4", "5"}, and "7" over 3 places
    // gives {"", "", "7"}. Zero places yields an empty vector.
    std::vector<std::string> out(static_cast<size_t>(places));
    int k = int(units.size());
    for (int i = places - 1, u = k - 1; i >= 0 && u >= 0; --i, --u)
        out[size_t(i)] = i == 0 ? units.substr(0, size_t(u) + 1) : std::string(1, units[size_t(u)]);
    return out;
}

// Formats a magnitude with one section; `isZero` tells whether it rounds to zero.
std::string formatNumberSection(const Magnitude& m, std::string_view section,
                                bool* isZero = nullptr) {
    NumberPattern np = parseNumberPattern(section);
    // Percent and scale adjust only the double; the Currency path below shifts the exact point
    // instead.
    double v = m.value;
    for (int i = 0; i < np.percents; ++i)
        v *= 100;
    for (int i = 0; i < np.scale; ++i)
        v /= 1000;
    int exponent = 0;
    std::string whole, frac;
    // The exponent is chosen so the mantissa has intPlaces whole digits, or lies below one when
    // there are none. For "0.00E+00" and 9999, the mantissa 9.999 rounds to "10", which is too
    // wide, so the exponent becomes 4 and the value is rounded again to 1.00. A Currency uses its
    // double value here.
    if (np.scientific && v != 0) {
        int lead = np.intPlaces;
        exponent = int(std::floor(std::log10(v))) - (lead > 0 ? lead - 1 : -1);
        roundDecimal(digitsOf(v / std::pow(10.0, exponent)), np.fracPlaces, whole, frac);
        if (int(whole.size()) > std::max(lead, 1) || (lead == 0 && !whole.empty())) {
            ++exponent;
            roundDecimal(digitsOf(v / std::pow(10.0, exponent)), np.fracPlaces, whole, frac);
        }
    } else if (m.tenThousandths) {
        // Percent signs and scaling commas move the point: no digit is lost.
        DecimalDigits exact = digitsOf(*m.tenThousandths);
        // For example, Currency 1.2345 with "0.00%" gives point 1+2=3, so it rounds to 123.45.
        exact.point += 2 * np.percents - 3 * np.scale;
        roundDecimal(std::move(exact), np.fracPlaces, whole, frac);
    } else {
        roundDecimal(digitsOf(v), np.fracPlaces, whole, frac);
    }
    // Zero is judged before trimming and padding, so the caller can drop the sign of a negative
    // number that rounds to zero.
    if (isZero)
        *isZero = whole.empty() && frac.find_first_not_of('0') == std::string::npos;
    // Optional '#' decimals lose trailing zeros: "0.0#" with 1.50 shows "1.5".
    while (int(frac.size()) > np.fracZeros && frac.back() == '0')
        frac.pop_back();
    // The whole part is padded to the count of '0' placeholders: "000" with 7 shows "007", while
    // "#" with 0 shows nothing.
    if (int(whole.size()) < np.intZeros)
        whole.insert(0, size_t(np.intZeros - int(whole.size())), '0');
    if (np.grouping)
        whole = groupThousands(whole);
    std::vector<std::string> ints = spread(whole, np.intPlaces);
    // The exponent's digits hold only its magnitude; the Exponent token writes the sign.
    std::string expText = std::to_string(std::abs(exponent));
    if (int(expText.size()) < np.expZeros)
        expText.insert(0, size_t(np.expZeros - int(expText.size())), '0');
    int expPlaces = 0;
    for (const Token& t : np.tokens)
        expPlaces += t.kind == Token::ExpDigit;
    std::vector<std::string> exps = spread(expText, expPlaces);

    std::string out;
    int intIndex = 0, fracIndex = 0, expIndex = 0;
    // With whole-number placeholders, the digits go through them. Otherwise the whole part is
    // written at the point or exponent, and a pattern with none of these never shows it: a Literal
    // pattern prints only its own text.
    bool wholeDone = np.intPlaces > 0;
    for (const Token& t : np.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit:
            out += ints[size_t(intIndex++)];
            break;
        case Token::Point:
            if (!wholeDone) {
                out += whole;
                wholeDone = true;
            }
            out += '.';
            break;
        case Token::FracDigit:
            // Decimal placeholders beyond the trimmed frac print nothing.
            if (fracIndex < int(frac.size()))
                out += frac[size_t(fracIndex)];
            ++fracIndex;
            break;
        case Token::Exponent:
            if (!wholeDone) {
                out += whole;
                wholeDone = true;
            }
            // A '-' is always written for a negative exponent; a '+' is written only under "E+".
            out += t.text[0];
            if (exponent < 0)
                out += '-';
            else if (t.text[1] == '+')
                out += '+';
            break;
        case Token::ExpDigit:
            out += exps[size_t(expIndex++)];
            break;
        }
    }
    return out;
}

// currency: the value as a Currency holds it, when it is one.
std::string formatNumber(double x, std::string_view pattern,
                         std::optional<std::int64_t> currency = std::nullopt) {
    // Infinities and NaN ignore the pattern.
    if (!std::isfinite(x))
        return formatDouble(x);
    // The Currency magnitude is negated in unsigned arithmetic, so the most negative 64-bit value
    // still has a magnitude.
    Magnitude m{std::fabs(x), std::nullopt};
    if (currency)
        m.tenThousandths =
            *currency < 0 ? std::uint64_t(0) - std::uint64_t(*currency) : std::uint64_t(*currency);
    std::vector<std::string_view> sections = splitSections(pattern);
    // A negative number uses a non-empty second section without a '-', since that section writes
    // its own marks: the named "Currency" turns -5 into "($5.00)". Zero, including -0.0, uses a
    // non-empty third section. Everything else goes through the first section.
    if (x < 0 && sections.size() >= 2 && !sections[1].empty())
        return formatNumberSection(m, sections[1]);
    if (x == 0 && sections.size() >= 3 && !sections[2].empty())
        return formatNumberSection({}, sections[2]);
    bool zero = false;
    std::string s = formatNumberSection(m, sections[0], &zero);
    // A negative number that rounds to zero shows no sign.
    return x < 0 && !zero ? "-" + s : s;
}

std::optional<std::int64_t> currencyOf(const Value& v) {
    // The Currency's stored integer, which digitsOf treats as ten-thousandths.
    return v.t == VType::Currency ? std::optional<std::int64_t>(v.c) : std::nullopt;
}

// ---- dates ----

std::string twoDigits(int n) {
    // The value is zero-padded to at least two digits; longer numbers are unchanged.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Any AM/PM marker anywhere in the pattern switches every hour field to a 12-hour clock.
bool hasAmPm(std::string_view p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (startsWithI(p, i, "am/pm") || startsWithI(p, i, "a/p") || startsWithI(p, i, "ampm"))
            return true;
    return false;
}

// Counts the case-insensitive run of the character at i, always at least 1: "mmMM" gives 4.
size_t runLength(std::string_view p, size_t i) {
    size_t n = 1;
    while (i + n < p.size() && lowerChar(p[i + n]) == lowerChar(p[i]))
        ++n;
    return n;
}

// Whether an m at `i` means minutes: right after an hour, or right before seconds.
bool minuteContext(std::string_view p, size_t i, size_t len, char lastField) {
    // Punctuation such as ':' is skipped, while a letter, quote or backslash ends the scan. So
    // "mm:ss" shows minutes, but "mm/yy" shows the month.
    if (lastField == 'h')
        return true;
    for (size_t k = i + len; k < p.size(); ++k) {
        char c = lowerChar(p[k]);
        if (c == 's')
            return true;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '"' || c == '\\')
            return false;
    }
    return false;
}

// Each run of a field letter is one token, and n is reset to the characters actually consumed, so
// longer runs split: "yyy" shows the two-digit year and then the day of year. lastField records
// the last field written, which lets a later 'm' be read as minutes. Fixed patterns recurse for
// "ddddd", "dddddd" and "ttttt".
std::string formatDateSection(double serial, std::string_view p, int firstDay, int firstWeek) {
    DateParts d = splitDate(serial);
    bool twelve = hasAmPm(p);
    std::string out;
    char lastField = 0;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        char lc = lowerChar(c);
        size_t n = runLength(p, i);
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            if (end == std::string_view::npos)
                end = p.size();
            out += p.substr(i + 1, end - i - 1);
            // An unterminated quote copies the rest of the pattern, and i then passes the end.
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < p.size())
                out += p[i + 1];
            // A trailing backslash is dropped.
            i += 2;
            continue;
        }
        // Markers are matched before field letters, so their letters are never read as fields. The
        // case of the marker's first letter sets the output's case: "am/pm" gives "pm", and "A/P"
        // gives "P".
        if (startsWithI(p, i, "am/pm") || startsWithI(p, i, "a/p") || startsWithI(p, i, "ampm")) {
            bool pm = d.hour >= 12;
            size_t len = startsWithI(p, i, "am/pm") ? 5 : startsWithI(p, i, "ampm") ? 4 : 3;
            std::string mark = len == 3 ? std::string(1, pm ? 'P' : 'A') : pm ? "PM" : "AM";
            if (std::islower(static_cast<unsigned char>(c)))
                for (char& m : mark)
                    m = lowerChar(m);
            out += mark;
            i += len;
            continue;
        }
        switch (lc) {
        case 'c':
            out += generalDate(serial);
            n = 1;
            break;
        case 'd':
            // A run of one or two 'd's gives the day number, three the short weekday, four the
            // full weekday, five the short date and six the long date. A run of six or more
            // consumes exactly six. Weekday names always count from day 1, whatever firstDay is.
            if (n >= 6)
                out += formatDateSection(serial, longDate, firstDay, firstWeek), n = 6;
            else if (n == 5)
                out += formatDateSection(serial, shortDate, firstDay, firstWeek);
            else if (n == 4)
                out += weekdayName(weekdayOf(serial, 1), false);
            else if (n == 3)
                out += weekdayName(weekdayOf(serial, 1), true);
            else
                out += n == 2 ? twoDigits(d.day) : std::to_string(d.day);
            lastField = 'd';
            break;
        case 'w':
            // "w" gives the weekday number counted from firstDay, and "ww" gives the week of the
            // year under firstDay and firstWeek.
            n = std::min<size_t>(n, 2);
            out += std::to_string(n == 2 ? weekOfYear(serial, firstDay, firstWeek)
                                         : weekdayOf(serial, firstDay));
            break;
        case 'm':
            // An "m" or "mm" in minute context shows minutes; otherwise the run gives the month
            // number, "mmm" a short name or "mmmm" a full name.
            if (n <= 2 && minuteContext(p, i, n, lastField)) {
                out += n == 2 ? twoDigits(d.minute) : std::to_string(d.minute);
                lastField = 'n';
            } else {
                n = std::min<size_t>(n, 4);
                out += n == 4   ? monthName(d.month, false)
                       : n == 3 ? monthName(d.month, true)
                       : n == 2 ? twoDigits(d.month)
                                : std::to_string(d.month);
                lastField = 'm';
            }
            break;
        case 'q':
            n = 1;
            // Quarter of the year: month 5 gives (4)/3+1 = 2.
            out += std::to_string((d.month - 1) / 3 + 1);
            break;
        case 'y':
            // "yyyy" gives a zero-padded four-digit year, "yy" the two-digit year, and a single
            // "y" the day of the year.
            if (n >= 4) {
                n = 4;
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d", d.year);
                out += buf;
            } else if (n >= 2) {
                n = 2;
                out += twoDigits(d.year % 100);
            } else {
                out += std::to_string(dayOfYear(serial));
            }
            lastField = 'y';
            break;
        case 'h': {
            n = std::min<size_t>(n, 2);
            // On the 12-hour clock, hour 0 shows as 12 and 13 as 1.
            int h = twelve ? (d.hour % 12 == 0 ? 12 : d.hour % 12) : d.hour;
            out += n == 2 ? twoDigits(h) : std::to_string(h);
            lastField = 'h';
            break;
        }
        case 'n':
            n = std::min<size_t>(n, 2);
            out += n == 2 ? twoDigits(d.minute) : std::to_string(d.minute);
            lastField = 'n';
            break;
        case 's':
            n = std::min<size_t>(n, 2);
            out += n == 2 ? twoDigits(d.second) : std::to_string(d.second);
            lastField = 's';
            break;
        case 't':
            // Runs shorter than five 't's are copied as literal text.
            if (n >= 5) {
                n = 5;
                out += formatDateSection(serial, longTime, firstDay, firstWeek);
            } else {
                out += std::string(n, c);
            }
            break;
        default:
            // Every other character, including '/' and ':', is copied one at a time.
            n = 1;
            out += c;
            break;
        }
        i += n;
    }
    return out;
}

// ---- text ----

std::vector<std::string> codePoints(std::string_view s) {
    // Splits the text into whole UTF-8 code points by decodeAt's length, so a placeholder never
    // shows part of a character.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const size_t len = zk::unicode::decodeAt(s, i).length;
        out.emplace_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// The first pass applies '<' and '>' to the whole text, with the later flag winning, notes '!' and
// counts the '@'/'&' placeholders. The second pass writes the output. An empty text uses the
// second section if there is one.
std::string formatText(std::string text, std::string_view pattern) {
    std::vector<std::string_view> sections = splitSections(pattern);
    std::string_view p = sections[0];
    if (text.empty() && sections.size() >= 2)
        p = sections[1];
    bool leftToRight = false;
    int places = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            i = end == std::string_view::npos ? p.size() : end;
        } else if (c == '\\') {
            ++i;
        } else if (c == '<') {
            for (char& ch : text)
                ch = lowerChar(ch);
        } else if (c == '>') {
            for (char& ch : text)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
        } else if (c == '!') {
            leftToRight = true;
        } else if (c == '@' || c == '&') {
            ++places;
        }
    }
    std::vector<std::string> units = codePoints(text);
    int k = int(units.size());
    std::string out;
    int place = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            if (end == std::string_view::npos)
                end = p.size();
            out += p.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\') {
            if (i + 1 < p.size())
                out += p[++i];
        } else if (c == '<' || c == '>' || c == '!') {
        } else if (c == '@' || c == '&') {
            // The unit this placeholder shows, counted from the left or from the right.
            int u = leftToRight ? place : place - (places - k);
            std::string shown;
            // Text longer than the placeholders overflows whole: right-aligned, the first
            // placeholder takes the extra leading units ("@@" with "abcd" gives "abc" then "d");
            // left-aligned, the last placeholder appends the rest.
            if (!leftToRight && place == 0 && k > places)
                for (int j = 0; j <= k - places; ++j)
                    shown += units[size_t(j)];
            else if (u >= 0 && u < k)
                shown = units[size_t(u)];
            else if (c == '@')
                shown = " ";
            out += shown;
            if (leftToRight && place == places - 1)
                for (int j = places; j < k; ++j)
                    out += units[size_t(j)];
            ++place;
        } else {
            out += c;
        }
    }
    // With no placeholders the text follows the pattern's literals, so ">" alone upper-cases it.
    if (places == 0)
        out += text;
    return out;
}

// ---- named formats ----

std::optional<std::string_view> namedNumber(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"Currency", "$#,##0.00;($#,##0.00)"},
        {"Fixed", "0.00"},
        {"Standard", "#,##0.00"},
        {"Percent", "0.00%"},
        {"Scientific", "0.00E+00"},
    };
    // Names match case-insensitively and resolve to ordinary number patterns.
    for (auto& [n, p] : table)
        if (iequals(n, name))
            return p;
    return std::nullopt;
}

std::optional<std::string_view> namedDate(std::string_view name) {
    // Named date formats resolve to ordinary date patterns, reusing the shared constants.
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"Long Date", longDate}, {"Medium Date", "dd-mmm-yy"},   {"Short Date", shortDate},
        {"Long Time", longTime}, {"Medium Time", "hh:nn AM/PM"}, {"Short Time", "hh:nn"},
    };
    for (auto& [n, p] : table)
        if (iequals(n, name))
            return p;
    return std::nullopt;
}

// Gives the text shown for a nonzero value and for zero.
std::optional<std::pair<std::string_view, std::string_view>> namedBoolean(std::string_view name) {
    if (iequals(name, "Yes/No"))
        return std::pair{"Yes", "No"};
    if (iequals(name, "True/False"))
        return std::pair{"True", "False"};
    if (iequals(name, "On/Off"))
        return std::pair{"On", "Off"};
    return std::nullopt;
}

// Strings are parsed, numeric tags and Empty are converted, and every other type gives nothing.
std::optional<double> numberOf(const Value& v) {
    if (v.t == VType::String)
        return parseNumber(v.strView());
    if (v.isNumericTag() || v.t == VType::Empty)
        return toDouble(v);
    return std::nullopt;
}

// A string is first tried as a date. Any number is accepted in [minDateSerial, maxDateSerial + 1);
// the +1 admits times during the last day.
std::optional<double> dateOf(const Value& v) {
    if (v.t == VType::String) {
        if (auto d = parseDate(v.strView()))
            return d;
    }
    if (auto n = numberOf(v); n && *n >= minDateSerial && *n < maxDateSerial + 1)
        return n;
    return std::nullopt;
}

} // namespace

std::string generalDate(double serial) {
    // The date part shows when the day is nonzero or when there is no time; the long time shows
    // only when it is nonzero.
    bool hasDate = dayNumber(serial) != 0, hasTime = secondsOfDay(serial) != 0;
    std::string out;
    if (hasDate || !hasTime)
        out = formatDateSection(serial, shortDate, 1, 1);
    if (hasTime) {
        if (!out.empty())
            out += ' ';
        out += formatDateSection(serial, longTime, 1, 1);
    }
    return out;
}

std::string formatDatePattern(double serial, std::string_view pattern, int firstDay,
                              int firstWeek) {
    // The whole pattern is one section here, with no ';' splitting.
    return formatDateSection(serial, pattern, firstDay, firstWeek);
}

// Order matters. The general formats are checked first. A named number replaces the pattern before
// the boolean check, and a named date replaces it after that check. Only then is the pattern
// classified.
Value formatValue(const Value& v, std::string_view pattern, int firstDay, int firstWeek) {
    if (v.t == VType::Object || v.t == VType::Array || v.t == VType::Record)
        raise(err::TypeMismatch);
    if (pattern.empty()) {
        if (v.t == VType::Null)
            return v;
        return Value::str(toStr(v));
    }
    // Null uses a fourth section, formatted as zero, or else gives empty text.
    if (v.t == VType::Null) {
        std::vector<std::string_view> sections = splitSections(pattern);
        if (sections.size() >= 4)
            return Value::str(formatNumberSection({}, sections[3]));
        return Value::str("");
    }
    if (iequals(pattern, "General Number")) {
        if (auto n = numberOf(v))
            return Value::str(v.t == VType::Currency ? toStr(v) : formatDouble(*n));
        return Value::str(toStr(v));
    }
    if (iequals(pattern, "General Date")) {
        if (auto d = dateOf(v))
            return Value::str(generalDate(*d));
        return Value::str(toStr(v));
    }
    if (auto named = namedNumber(pattern))
        pattern = *named;
    if (auto names = namedBoolean(pattern)) {
        if (auto n = numberOf(v))
            return Value::str(std::string(*n != 0 ? names->first : names->second));
        return Value::str(toStr(v));
    }
    if (auto named = namedDate(pattern))
        pattern = *named;

    switch (classify(pattern)) {
    case PatternKind::Number:
        if (auto n = numberOf(v))
            return Value::str(formatNumber(*n, pattern, currencyOf(v)));
        return Value::str(toStr(v));
    case PatternKind::Date:
        if (auto d = dateOf(v))
            return Value::str(
                formatDateSection(*d, splitSections(pattern)[0], firstDay, firstWeek));
        return Value::str(toStr(v));
    case PatternKind::Literal:
        // A Literal pattern formats numbers through the number path, so sign and sections still
        // apply; strings go to formatText.
        if (v.t != VType::String)
            if (auto n = numberOf(v))
                return Value::str(formatNumber(*n, pattern, currencyOf(v)));
        return Value::str(formatText(toStr(v), pattern));
    case PatternKind::Text:
        return Value::str(formatText(toStr(v), pattern));
    }
    return Value::str(toStr(v));
}

} // namespace basic::lib
