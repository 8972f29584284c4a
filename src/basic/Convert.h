#pragma once
// Conversions between value types with the language's rules: banker's rounding into whole
// types, Overflow (6) when a value does not fit, Type mismatch (13) for text that is not a
// number, Invalid use of Null (94) for Null.

#include "basic/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace basic {

constexpr int64_t currencyScale = 10000;

double toDouble(const Value& v);
int32_t toLong(const Value& v);
int16_t toInteger(const Value& v);
float toSingle(const Value& v);
int64_t toCurrency(const Value& v); // scaled by 10000
double toDate(const Value& v);
bool toBool(const Value& v);
std::string toStr(const Value& v);

// The value converted to `target`; Empty as target means Variant (the value unchanged).
Value convertTo(const Value& v, VType target);

// Rounds half to even and checks the range of the whole type.
int32_t roundToLong(double d);
int16_t roundToInteger(double d);

// Parses a whole text as a number (blanks around it allowed, &H and &O prefixes).
std::optional<double> parseNumber(std::string_view text);
// Parses a decimal text (blanks around it, sign, digits, point, exponent) straight into a
// Currency, every digit kept and the fifth decimal rounded half to even. NotDecimal for
// text in any other form (&H, dates), which the general conversion then tries.
enum class CurrencyText { Ok, NotDecimal, Overflow };
CurrencyText parseCurrency(std::string_view text, int64_t& scaled);
// Parses a date and/or time text: m/d/yyyy, yyyy-mm-dd, h:nn[:ss] [AM|PM].
std::optional<double> parseDate(std::string_view text);

std::string formatDouble(double d, int digits = 15);
std::string formatCurrency(int64_t c);
std::string formatDate(double d);

// Days since 30 December 1899 for a calendar date, and back.
double serialFromDate(int year, int month, int day);
void dateFromSerial(double serial, int& year, int& month, int& day);

const char* typeName(const Value& v);
int varType(const Value& v);

} // namespace basic
