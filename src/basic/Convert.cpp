/*
 * Converts script values between the numeric, currency, date, boolean and string types. Text
 * parsers (parseNumber, parseCurrency, parseDate) report bad text by returning nothing or a
 * status, while the to* conversions raise TypeMismatch, Overflow or InvalidUseOfNull. Object
 * values are first reduced through plainValue and then converted as that plain value. Dates are
 * serial day numbers, with the day in the whole part and the time of day in the fraction,
 * translated by serialFromDate and dateFromSerial. Month-name text goes through numericDateText
 * and is parsed again, and convertTo sends each target type to its matching to* function.
 */
#include "basic/Convert.h"

#include "basic/Errors.h"
#include "basic/ObjectValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace basic {

namespace {

// Strips whitespace from both ends; the cast to unsigned char keeps isspace defined for bytes
// above 127.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Case-insensitive equality, compared byte by byte after tolower; strings of different lengths
// never match.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Numeric text wins first; otherwise "True" and "False" in any case, with surrounding blanks, give
// -1 and 0, e.g. "  true " → -1. Any other text raises TypeMismatch.
double stringToDouble(std::string_view s) {
    if (auto d = parseNumber(s))
        return *d;
    if (iequals(trim(s), "true"))
        return -1;
    if (iequals(trim(s), "false"))
        return 0;
    raise(err::TypeMismatch);
}

// "March 5, 2024", "Fri, 5-Mar-2024 13:05", "Mar 2024": a date written with an English month
// name (full or its first three letters, a weekday name in front allowed), rewritten as
// "m/d/yyyy" followed by the time. Nothing when the text is not of that form.
std::optional<std::string> numericDateText(std::string_view s) {
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    static const char* const days[] = {"sunday",   "monday", "tuesday", "wednesday",
                                       "thursday", "friday", "saturday"};
    // A word matches a name if it equals the full name or is exactly three letters equal to its
    // start: "mar" and "march" match March, "marc" does not.
    auto matches = [](const std::string& word, const char* name) {
        std::string_view full(name);
        return word == full || (word.size() == 3 && full.substr(0, 3) == word);
    };
    // The time starts at the first number followed by ':'.
    size_t timeAt = s.size();
    for (size_t i = 0; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            continue;
        size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j < s.size() && s[j] == ':') {
            timeAt = i;
            break;
        }
        // Skips the rest of this digit run so a number not followed by ':' is not rescanned from
        // its middle.
        i = j;
    }
    int month = 0;
    std::vector<long> numbers;
    bool first = true;
    for (size_t i = 0; i < timeAt;) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isalpha(c)) {
            std::string word;
            while (i < timeAt && std::isalpha(static_cast<unsigned char>(s[i])))
                word += char(std::tolower(static_cast<unsigned char>(s[i++])));
            int found = 0;
            for (int m = 0; m < 12 && !found; ++m)
                if (matches(word, months[m]))
                    found = m + 1;
            // Only the first month name is taken; a second month word, or any word that is not a
            // weekday, rejects the text.
            if (found && !month) {
                month = found;
            } else {
                bool weekday = false;
                for (const char* d : days)
                    weekday = weekday || matches(word, d);
                // A weekday name is allowed only as the very first token.
                if (!weekday || !first)
                    return std::nullopt;
            }
            first = false;
        } else if (std::isdigit(c)) {
            long n = 0;
            size_t start = i;
            // A digit run is read six digits at most; longer runs continue as the next number.
            while (i < timeAt && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 6)
                n = n * 10 + (s[i++] - '0');
            numbers.push_back(n);
            first = false;
        } else if (c == ' ' || c == ',' || c == '-' || c == '/' || c == '.') {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // Two numbers are day then year, so "March 5, 2024" gives {5, 2024} → "3/5/2024". A single
    // number must exceed 31 to count as a year with day 1, so "Mar 2024" → "3/1/2024" while "March
    // 5" is rejected.
    long day = 1, year;
    if (!month || numbers.empty() || numbers.size() > 2)
        return std::nullopt;
    if (numbers.size() == 2)
        day = numbers[0], year = numbers[1];
    else if (numbers[0] > 31)
        year = numbers[0];
    else
        return std::nullopt;
    std::string out =
        std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
    // The time is copied unchanged: "Fri, 5-Mar-2024 13:05" → "3/5/2024 13:05".
    if (timeAt < s.size())
        out += " " + std::string(s.substr(timeAt));
    return out;
}
} // namespace

std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty())
        return std::nullopt;
    // &H (hex) or &O (octal) prefix; the size check demands at least one digit after it.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        uint64_t n = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            // Characters that are not hex digits map to 99, so they always fail the base check
            // below.
            int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                    : std::isxdigit(static_cast<unsigned char>(s[i]))
                        ? std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10
                        : 99;
            // Checking n before multiplying keeps it inside 64 bits however many digits follow.
            if (d >= base || n > 0xFFFFFFFFull)
                return std::nullopt;
            n = n * base + d;
        }
        if (n > 0xFFFFFFFFull)
            return std::nullopt;
        // Up to 16 bits the value reads as a signed Integer: "&HFFFF" → -1, "&H8000" → -32768.
        // Wider values read as signed 32-bit: "&H10000" → 65536, "&HFFFFFFFF" → -1.
        if (n <= 0xFFFF)
            return double(int16_t(uint16_t(n)));
        return double(int32_t(uint32_t(n)));
    }
    // Decimal text is copied into buf character by character so strtod sees only checked
    // characters.
    std::string buf;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        buf += s[i++];
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+"
    // fail.
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        buf += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        buf += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            buf += s[i++], digits = true;
    }
    if (!digits)
        return std::nullopt;
    // A 'd' or 'D' exponent is rewritten as 'e' for strtod; an exponent with no digits rejects the
    // text.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        buf += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            buf += s[i++];
        bool expDigits = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            buf += s[i++], expDigits = true;
        if (!expDigits)
            return std::nullopt;
    }
    // Any trailing character, such as in "12abc", rejects the whole text.
    if (i != s.size())
        return std::nullopt;
    return std::strtod(buf.c_str(), nullptr);
}

// Exact decimal parse into ten-thousandths without passing through double. Returns NotDecimal for
// text not of the form sign, digits, point, exponent; Overflow outside the 64-bit range; Ok after
// setting scaled, which is written only on Ok.
CurrencyText parseCurrency(std::string_view text, int64_t& scaled) {
    std::string_view s = trim(text);
    size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::string digits;
    int exponent = 0; // the value is digits × 10^exponent
    auto isDigit = [&](size_t at) {
        return at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]));
    };
    while (isDigit(i))
        digits += s[i++];
    // Fraction digits join the digit string and lower the exponent: "12.345" → digits "12345",
    // exponent -3.
    if (i < s.size() && s[i] == '.')
        for (++i; isDigit(i); ++i, --exponent)
            digits += s[i];
    if (digits.empty())
        return CurrencyText::NotDecimal;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        const bool down = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!isDigit(i))
            return CurrencyText::NotDecimal;
        long e = 0;
        for (; isDigit(i); ++i)
            e = std::min(e * 10 + (s[i] - '0'), 100000L);
        exponent += int(down ? -e : e);
    }
    if (i != s.size())
        return CurrencyText::NotDecimal;

    // Leading zeros are dropped; an all-zero value leaves digits empty.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    exponent += 4; // ten-thousandths
    std::string kept = digits, dropped;
    // Scaling up appends zeros; more than 19 digits overflows, except a zero value such as "0e50",
    // which yields 0.
    if (exponent >= 0) {
        if (kept.size() + size_t(exponent) > 19)
            return digits.empty() ? (scaled = 0, CurrencyText::Ok) : CurrencyText::Overflow;
        kept.append(size_t(exponent), '0');
    } else {
        // Scaling down moves the last cut digits into dropped, padding with zeros when the cut
        // exceeds the kept digits. Example "12.34567": digits "1234567", exponent -1, kept
        // "123456", dropped "7", rounded to 123457, meaning 12.3457.
        const size_t cut = size_t(-std::max(exponent, -100000));
        if (cut >= kept.size()) {
            dropped = std::string(cut - kept.size(), '0') + kept;
            kept.clear();
        } else {
            dropped = kept.substr(kept.size() - cut);
            kept.resize(kept.size() - cut);
        }
        if (kept.size() > 19)
            return CurrencyText::Overflow;
    }
    // 19 decimal digits stay below 2^64, so 128 bits hold them and the rounding carry without
    // overflow.
    __extension__ using Wide = unsigned __int128; // 19 digits and a carry
    Wide magnitude = 0;
    for (char c : kept)
        magnitude = magnitude * 10 + unsigned(c - '0');
    // Half to even on the first dropped digit and whatever follows it.
    if (!dropped.empty()) {
        // Exactly half rounds to even: "0.00005" gives kept "", dropped "5", magnitude 0 stays 0;
        // "0.00015" gives 1, odd, so 2.
        const bool pastHalf = dropped.find_first_not_of('0', 1) != std::string::npos;
        if (dropped[0] > '5' || (dropped[0] == '5' && (pastHalf || (magnitude & 1))))
            ++magnitude;
    }
    // A negative value may reach one past INT64_MAX so INT64_MIN is accepted.
    const Wide limit = negative ? Wide(INT64_MAX) + 1 : Wide(INT64_MAX);
    if (magnitude > limit)
        return CurrencyText::Overflow;
    // Negating in unsigned arithmetic avoids signed overflow when the magnitude is 2^63.
    scaled = negative ? int64_t(uint64_t(0) - uint64_t(magnitude)) : int64_t(magnitude);
    return CurrencyText::Ok;
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 → 2, 3.5 → 4. The
// negated range test also rejects NaN.
int32_t roundToLong(double d) {
    double r = std::nearbyint(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(err::Overflow);
    return int32_t(r);
}

// Same rounding as roundToLong, with the 16-bit range; NaN raises Overflow as well.
int16_t roundToInteger(double d) {
    double r = std::nearbyint(d);
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(err::Overflow);
    return int16_t(r);
}

// Null raises InvalidUseOfNull; arrays, records, missing values and other types without a case
// raise TypeMismatch.
double toDouble(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return 0;
    case VType::Boolean:
    case VType::Integer:
    case VType::Long:
        return v.i;
    case VType::Single:
        return v.f;
    case VType::Double:
    case VType::Date:
        return v.d;
    case VType::Currency:
        return double(v.c) / currencyScale;
    case VType::String:
        return stringToDouble(v.strView());
    case VType::Null:
        raise(err::InvalidUseOfNull);
    case VType::Object:
        return toDouble(plainValue(v));
    default:
        raise(err::TypeMismatch);
    }
}

int32_t toLong(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return 0;
    case VType::Boolean:
    case VType::Integer:
    case VType::Long:
        return v.i;
    // Division truncates toward zero and the remainder keeps the sign: 2.5 (25000) → q 2, r 5000 →
    // 2; 3.5 → 4; -2.5 → -2; -3.5 → -4.
    case VType::Currency: {
        // Whole part with banker's rounding of the 4 decimals.
        int64_t q = v.c / currencyScale, r = v.c % currencyScale;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        if (q < INT32_MIN || q > INT32_MAX)
            raise(err::Overflow);
        return int32_t(q);
    }
    default:
        // Every other type rounds its double value, so strings and dates can raise TypeMismatch or
        // Overflow.
        return roundToLong(toDouble(v));
    }
}

// Integer and Boolean are returned directly; Long and Currency go through toLong then a 16-bit
// range check; the rest round their double value.
int16_t toInteger(const Value& v) {
    int32_t l = (v.t == VType::Integer || v.t == VType::Boolean) ? v.i : 0;
    if (v.t == VType::Integer || v.t == VType::Boolean)
        return int16_t(l);
    if (v.t == VType::Long || v.t == VType::Currency) {
        l = toLong(v);
        if (l < -32768 || l > 32767)
            raise(err::Overflow);
        return int16_t(l);
    }
    return roundToInteger(toDouble(v));
}

float toSingle(const Value& v) {
    if (v.t == VType::Single)
        return v.f;
    double d = toDouble(v);
    // Only finite values beyond the float maximum raise; infinities and NaN pass through to float.
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38)
        raise(err::Overflow);
    return float(d);
}

int64_t toCurrency(const Value& v) {
    switch (v.t) {
    case VType::Currency:
        return v.c;
    case VType::Boolean:
    case VType::Integer:
    case VType::Long:
        return int64_t(v.i) * currencyScale;
    // Strings are parsed exactly first, so "0.00015" rounds on its decimal digits rather than a
    // double. Only text that is not plain decimal, such as "&H10" or "True", falls back to the
    // double path.
    default: {
        int64_t scaled = 0;
        const CurrencyText exact =
            v.t == VType::String ? parseCurrency(v.strView(), scaled) : CurrencyText::NotDecimal;
        if (exact == CurrencyText::Ok)
            return scaled;
        if (exact == CurrencyText::Overflow)
            raise(err::Overflow);
        double d = std::nearbyint(toDouble(v) * currencyScale);
        // The upper bound is 2^63, excluded because it does not fit int64; NaN also fails this
        // test.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
            raise(err::Overflow);
        return int64_t(d);
    }
    }
}

// Strings must parse as dates or raise TypeMismatch; other types convert as numbers and raise
// Overflow outside the accepted serial range.
double toDate(const Value& v) {
    if (v.t == VType::Object)
        return toDate(plainValue(v));
    if (v.t == VType::String) {
        if (auto d = parseDate(v.strView()))
            return *d;
        raise(err::TypeMismatch);
    }
    double d = toDouble(v);
    if (!(d >= -657434.0 && d < 2958466.0))
        raise(err::Overflow);
    return d;
}

bool toBool(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return false;
    case VType::Boolean:
    case VType::Integer:
    case VType::Long:
        return v.i != 0;
    case VType::Currency:
        return v.c != 0;
    case VType::String:
        // Text counts as a number, so "True", "-1" and "0.5" are true, "False" and "0" false, and
        // other text raises TypeMismatch.
        return stringToDouble(v.strView()) != 0;
    case VType::Object:
        return toBool(plainValue(v));
    default:
        return toDouble(v) != 0;
    }
}

// %G with the given significant digits, 7 for Single and 15 for Double in toStr: 1e-7 → "1E-07".
// Zero is handled first so -0 prints "0".
std::string formatDouble(double d, int digits) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    std::string s = buf;
    // "1.5E-07" is the form scripts expect; C gives the same, only "E+" exponents of three
    // digits need no change. Strip a leading zero before the point: "0.5" stays "0.5".
    return s;
}

// Negating in unsigned arithmetic handles INT64_MIN. The four fraction digits lose trailing zeros:
// 12500 → "1.25", -5 → "-0.0005", 10000 → "1".
std::string formatCurrency(int64_t c) {
    bool neg = c < 0;
    uint64_t u = neg ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    std::string s = std::to_string(u / currencyScale);
    uint64_t frac = u % currencyScale;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", unsigned(frac));
        std::string f = buf;
        while (f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return neg ? "-" + s : s;
}

double serialFromDate(int year, int month, int day) {
    // Days from the civil calendar (proleptic Gregorian), shifted to 30 December 1899.
    // Months outside 1..12 roll over into neighbouring years.
    int64_t y = year + (month - 1) / 12;
    // Month 13 of 2023 gives y 2024, m 0, January 2024; month 0 gives m -1 → 11 with y one lower,
    // December of the year before.
    int m = (month - 1) % 12;
    if (m < 0)
        m += 12, --y;
    ++m;
    // Years are counted from March so a leap day falls at the end of the counted year.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe - 719468; // days since 1970-01-01
    // The day is added as an offset from the 1st, so day 32 rolls into the next month. Example: 1
    // January 1970 gives days 0 → serial 25569.
    return double(days + 25569) + (day - 1);
}

void dateFromSerial(double serial, int& year, int& month, int& day) {
    // trunc drops the time of day; the era division rounds toward minus infinity for dates before
    // the era base. Inverts serialFromDate: 25569 → 1970-01-01.
    int64_t z = int64_t(std::trunc(serial)) - 25569 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

std::string formatDate(double d) {
    std::string out;
    double whole = std::trunc(d);
    // The fraction is taken as an absolute value, matching parseDate subtracting the time from
    // negative dates.
    double frac = std::fabs(d - whole);
    char buf[32];
    // A whole part of zero with a time prints the time alone; serial 0 alone prints the date
    // 12/30/1899.
    if (whole != 0 || frac == 0) {
        int y, m, dd;
        dateFromSerial(whole, y, m, dd);
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, dd, y);
        out = buf;
    }
    if (frac != 0) {
        long secs = std::lround(frac * 86400.0);
        // A fraction rounding up to a full day is capped at 23:59:59 rather than carrying into the
        // date.
        if (secs >= 86400)
            secs = 86399;
        std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

std::optional<double> parseDate(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty())
        return std::nullopt;
    // Finds the first letter; if no ':' comes before it, the text is a month or weekday form and
    // is rewritten then parsed again, while AM/PM after a time takes the numeric path.
    size_t letter = 0;
    while (letter < s.size() && !std::isalpha(static_cast<unsigned char>(s[letter])))
        ++letter;
    // A letter before the time (other than AM/PM after it) means a month or weekday name.
    if (letter < s.size() && s.substr(0, letter).find(':') == std::string_view::npos) {
        auto numeric = numericDateText(s);
        return numeric ? parseDate(*numeric) : std::nullopt;
    }
    double date = 0, time = 0;
    bool haveDate = false, haveTime = false;
    size_t i = 0;
    // Reads at most six digits and reports false when none are present.
    auto readInt = [&](int& out) {
        size_t start = i;
        long n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 6)
            n = n * 10 + (s[i++] - '0');
        out = int(n);
        return i > start;
    };
    auto skipBlanks = [&] {
        while (i < s.size() && s[i] == ' ')
            ++i;
    };
    while (i < s.size()) {
        skipBlanks();
        // c starts at -1 so a two-part date such as "3/5" has year -1 and is rejected below.
        int a, b, c = -1;
        if (!readInt(a))
            return std::nullopt;
        if (i < s.size() && (s[i] == '/' || s[i] == '-') && !haveDate) {
            char sep = s[i++];
            if (!readInt(b))
                return std::nullopt;
            if (i < s.size() && s[i] == sep) {
                ++i;
                if (!readInt(c))
                    return std::nullopt;
            }
            int year, month, day;
            // Only a '-' date whose first part exceeds 31 is year first, as in "2024-03-05"; all
            // others are month, day, year.
            if (sep == '-' && a > 31) {
                year = a, month = b, day = c;
            } else {
                month = a, day = b, year = c;
            }
            if (year < 0)
                return std::nullopt;
            // Two-digit years 0–29 land in the 2000s and 30–99 in the 1900s: "1/2/29" → 2029,
            // "1/2/30" → 1930.
            if (year < 30)
                year += 2000;
            else if (year < 100)
                year += 1900;
            if (month < 1 || month > 12 || day < 1 || day > 31)
                return std::nullopt;
            date = serialFromDate(year, month, day);
            int cy, cm, cd;
            // Round-tripping catches days missing from the month: "2/30/2024" comes back as March
            // 1, so it is rejected.
            dateFromSerial(date, cy, cm, cd);
            if (cm != month)
                return std::nullopt;
            haveDate = true;
        } else if (i < s.size() && s[i] == ':' && !haveTime) {
            ++i;
            int sec = 0;
            if (!readInt(b))
                return std::nullopt;
            if (i < s.size() && s[i] == ':') {
                ++i;
                if (!readInt(sec))
                    return std::nullopt;
            }
            skipBlanks();
            int hour = a;
            // 12 AM → hour 0, 12 PM → 12, 1 PM → 13; an hour outside 1..12 with AM/PM is rejected.
            if (i + 1 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm')) {
                char ap = char(std::toupper(static_cast<unsigned char>(s[i])));
                if (ap != 'A' && ap != 'P')
                    return std::nullopt;
                if (hour < 1 || hour > 12)
                    return std::nullopt;
                hour = hour % 12 + (ap == 'P' ? 12 : 0);
                i += 2;
            }
            if (hour > 23 || b > 59 || sec > 59)
                return std::nullopt;
            // Time is a fraction of a day: 13:05 → 47100 / 86400.
            time = (hour * 3600 + b * 60 + sec) / 86400.0;
            haveTime = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveDate && !haveTime)
        return std::nullopt;
    // Each of date and time is accepted once; for a negative date the time is subtracted so the
    // fraction extends away from zero.
    return date < 0 ? date - time : date + time;
}

// Empty gives "", Booleans "True" or "False", Single and Double use 7 and 15 significant digits;
// Null raises InvalidUseOfNull.
std::string toStr(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return {};
    case VType::String:
        return std::string(v.strView());
    case VType::Boolean:
        return v.i ? "True" : "False";
    case VType::Integer:
    case VType::Long:
        return std::to_string(v.i);
    case VType::Single:
        return formatDouble(v.f, 7);
    case VType::Double:
        return formatDouble(v.d, 15);
    case VType::Currency:
        return formatCurrency(v.c);
    case VType::Date:
        return formatDate(v.d);
    case VType::Null:
        raise(err::InvalidUseOfNull);
    case VType::Object:
        return toStr(plainValue(v));
    default:
        raise(err::TypeMismatch);
    }
}

Value convertTo(const Value& v, VType target) {
    // A value already of the target type is returned unchanged, except objects, which go to the
    // Object case.
    if (v.t == target && target != VType::Object)
        return v;
    switch (target) {
    case VType::Empty:
        return v;
    case VType::Boolean:
        return Value::boolean(toBool(v));
    case VType::Integer:
        return Value::integer(toInteger(v));
    case VType::Long:
        return Value::lng(toLong(v));
    case VType::Single:
        return Value::single(toSingle(v));
    case VType::Double:
        return Value::dbl(toDouble(v));
    case VType::Currency:
        return Value::currency(toCurrency(v));
    case VType::Date:
        return Value::date(toDate(v));
    case VType::String:
        return Value::str(toStr(v));
    // The Object target accepts only objects; every other value raises TypeMismatch.
    case VType::Object:
        if (v.t == VType::Object)
            return v;
        raise(err::TypeMismatch);
    default:
        raise(err::TypeMismatch);
    }
}

const char* typeName(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return "Empty";
    case VType::Null:
        return "Null";
    case VType::Boolean:
        return "Boolean";
    case VType::Integer:
        return "Integer";
    case VType::Long:
        return "Long";
    case VType::Single:
        return "Single";
    case VType::Double:
        return "Double";
    case VType::Currency:
        return "Currency";
    case VType::Date:
        return "Date";
    case VType::String:
        return "String";
    case VType::Object:
        // An object with no handle is named "Nothing".
        return v.h ? "Object" : "Nothing";
    case VType::Array:
        return "Variant()";
    case VType::Record:
        return "Record";
    case VType::Missing:
        return "Error";
    default:
        return "Unknown";
    }
}

// Each case returns a fixed code; an array reports 12 plus 8192, and types without a case report
// plain 12.
int varType(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return 0;
    case VType::Null:
        return 1;
    case VType::Integer:
        return 2;
    case VType::Long:
        return 3;
    case VType::Single:
        return 4;
    case VType::Double:
        return 5;
    case VType::Currency:
        return 6;
    case VType::Date:
        return 7;
    case VType::String:
        return 8;
    case VType::Object:
        return 9;
    case VType::Missing:
        return 10;
    case VType::Boolean:
        return 11;
    case VType::Record:
        return 36;
    case VType::Array:
        return 8192 + 12;
    default:
        return 12;
    }
}

} // namespace basic
