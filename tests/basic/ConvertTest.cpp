// Conversions and operators where a table shows the rule better than a script.

#include "basic/Convert.h"

#include "basic/Errors.h"
#include "basic/Operators.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace basic;

TEST(Convert, NumbersFromText) {
    // Each row gives the text, whether parseNumber must accept it, and the value it must give if
    // it does. The value of a rejected row is ignored. "&HFFFF" gives -1, so a four-digit hex
    // literal wraps as a 16-bit Integer. Nine hex digits are too wide and are refused. "2D2" shows
    // D as an exponent letter.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},          {" -3.5 ", true, -3.5}, {"1e3", true, 1000},
        {"2D2", true, 200},        {"&HFF", true, 255},    {"&HFFFF", true, -1},
        {"&O10", true, 8},         {".5", true, 0.5},      {"", false, 0},
        {"1e", false, 0},          {"abc", false, 0},      {"1 2", false, 0},
        {"&HFFFFFFFFF", false, 0}, {"+", false, 0},
    };
    for (const Case& c : cases) {
        auto d = parseNumber(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        // Checking d as well as c.ok keeps an empty optional from being dereferenced when the
        // acceptance check has already failed.
        if (c.ok && d) {
            EXPECT_DOUBLE_EQ(*d, c.value) << c.text;
        }
    }
}

TEST(Convert, BankersRoundingAndRanges) {
    // Halves round to the even neighbour: 0.5 gives 0, 1.5 gives 2 and -1.5 gives -2.
    EXPECT_EQ(roundToLong(0.5), 0);
    EXPECT_EQ(roundToLong(1.5), 2);
    EXPECT_EQ(roundToLong(-1.5), -2);
    EXPECT_EQ(roundToInteger(32767.49), 32767);
    // 32767.5 rounds to 32768, one past the Integer maximum, so it throws. 32767.49 rounds down
    // and fits.
    EXPECT_THROW(roundToInteger(32767.5), RuntimeError);
    EXPECT_THROW(roundToLong(2147483647.5), RuntimeError);
    EXPECT_THROW(roundToLong(std::nan("")), RuntimeError);
    // Per the comment, 25000 is 2.5, so currency counts ten-thousandths. 35000 is 3.5, which
    // rounds to the even value 4.
    EXPECT_EQ(toLong(Value::currency(25000)), 2); // 2.5 rounds to even
    EXPECT_EQ(toLong(Value::currency(35000)), 4);
}

TEST(Convert, DatesRoundTrip) {
    // Each serial, negative ones included, must come back unchanged after conversion to year,
    // month and day.
    for (double serial : {-657434.0, -1.0, 0.0, 1.0, 60.0, 61.0, 45000.0, 2958465.0}) {
        int y, m, d;
        dateFromSerial(serial, y, m, d);
        EXPECT_EQ(serialFromDate(y, m, d), serial) << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(formatDate(0), "12/30/1899");
    // A value with no whole-day part formats as a time only: 0.75 of a day is 18:00.
    EXPECT_EQ(formatDate(0.75), "18:00:00");
    EXPECT_FALSE(parseDate("2/30/2024").has_value());
    EXPECT_FALSE(parseDate("13:00 PM").has_value());
    // 12:00 AM is midnight, which is serial 0.
    EXPECT_EQ(*parseDate("12:00 AM"), 0.0);
}

TEST(Operators, ErrorsOfArithmetic) {
    EXPECT_THROW(arith(BinOp::Div, Value::integer(1), Value::integer(0)), RuntimeError);
    try {
        // 0/0 throws Overflow rather than division by zero, unlike 1/0 above.
        arith(BinOp::Div, Value::integer(0), Value::integer(0));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, err::Overflow);
    }
    try {
        // Mod rounds its divisor to a whole number first, so 0.4 becomes 0.
        arith(BinOp::Mod, Value::lng(5), Value::dbl(0.4)); // 0.4 rounds to 0
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, err::DivisionByZero);
    }
    // A negative base with a fractional exponent has no real result, so an error is raised.
    EXPECT_THROW(arith(BinOp::Pow, Value::integer(-8), Value::dbl(1.0 / 3)), RuntimeError);
    EXPECT_THROW(arith(BinOp::Mul, Value::dbl(1e308), Value::dbl(10)), RuntimeError);
    // The most negative currency has no positive counterpart, so negating it overflows.
    EXPECT_THROW(negate(Value::currency(INT64_MIN)), RuntimeError);
}

TEST(Operators, LikeDoesNotBacktrackExponentially) {
    // Ten stars over 5000 characters give a huge number of possible splits. This test only ends
    // promptly if likeMatch does not try them one by one.
    std::string s(5000, 'a');
    EXPECT_FALSE(likeMatch(s, "*a*a*a*a*a*a*a*a*a*a*b", false));
    EXPECT_TRUE(likeMatch(s + "b", "*a*a*a*a*a*a*a*a*a*a*b", false));
    // An unclosed bracket and a reversed range are both pattern errors rather than mismatches.
    EXPECT_THROW(likeMatch("a", "[a", false), RuntimeError);
    EXPECT_THROW(likeMatch("a", "[z-a]", false), RuntimeError);
}
