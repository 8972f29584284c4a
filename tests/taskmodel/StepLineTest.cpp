/*
 * Checks the step-line helpers against literal inputs. PopParameter takes one value from the front
 * of a parameter string and shortens that string in place. ExtractKeyword and ExtractParameters
 * split a step line at its colon. IsRemark looks for a remark marker in a whole line. The
 * parameterised cases run one string through several pops and then compare what is left.
 */
#include "taskmodel/StepLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace zk {
namespace {

// One case per row: each entry of expected is compared with one more pop, in order, and restAfter
// with the string left once all those pops are done.
struct PopCase {
    const char* name;
    std::string parameters;
    std::vector<std::string> expected; // successive pops
    std::string restAfter;
};

// gtest calls this to print a failing parameter, so a failure shows the case name and not the raw
// fields.
void PrintTo(const PopCase& c, std::ostream* os) {
    *os << c.name;
}

class PopParameterTest : public testing::TestWithParam<PopCase> {};

TEST_P(PopParameterTest, PopsInOrder) {
    const PopCase& c = GetParam();
    std::string rest = c.parameters;
    // Pops can run past the end of the input; the rows show that input with nothing left keeps
    // yielding "0".
    for (const std::string& value : c.expected)
        EXPECT_EQ(PopParameter(rest), value);
    EXPECT_EQ(rest, c.restAfter);
}

// Notable rows: a lone "0" pops as "0" but is not consumed; a quoted last value holding a comma is
// cut at that comma, keeping its opening quote; a quote with no closing quote yields empty values
// and leaves the text as it was. The last argument names each instantiation after its case, so
// names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopParameterTest,
    testing::Values(PopCase{"TwoQuotedThenZeroForever", R"("a","b")", {"a", "b", "0", "0"}, ""},
                    PopCase{"QuotedCommaBeforeAnotherValue", R"("a,b","c")", {"a,b", "c"}, ""},
                    PopCase{"QuotedLastValueWithCommaIsSplit", R"("a,b")", {"\"a"}, "b\""},
                    PopCase{"QuotedNumberReadsLikeBare", R"("21",x)", {"21", "x"}, ""},
                    PopCase{"BareNumbers", "1,2,3", {"1", "2", "3", "0"}, ""},
                    PopCase{"ExactlyZeroStaysZero", "0", {"0", "0"}, "0"},
                    PopCase{"EmptyQuotedValue", R"("","x")", {"", "x"}, ""},
                    PopCase{"BareBeforeQuoted", R"(1,"a","b")", {"1", "a", "b"}, ""},
                    PopCase{"StartLine", R"("prog","-x",0,"")", {"prog", "-x", "0", ""}, ""},
                    PopCase{"LoneQuote", "\"", {""}, ""},
                    PopCase{"QuoteCommaAtTheEnd", "\"abc\",", {"abc"}, ""},
                    // No quote inside the value: an empty value, and the text stays.
                    PopCase{"NoQuoteInside", "\",x", {"", ""}, "\",x"}),
    [](const auto& testCase) { return testCase.param.name; });

// ExtractKeyword gives the text before the colon, or empty when there is no colon.
// ExtractParameters skips the keyword, the colon and one more character, so "ENDLOOP:12" gives
// "2".
TEST(StepLine, KeywordAndParameters) {
    EXPECT_EQ(ExtractKeyword(R"(COPY: "a","b")"), "COPY");
    EXPECT_EQ(ExtractParameters(R"(COPY: "a","b")", "COPY"), R"("a","b")");
    EXPECT_EQ(ExtractKeyword("NOCOLON here"), "");
    EXPECT_EQ(ExtractParameters("ENDLOOP: ", "ENDLOOP"), "");
    EXPECT_EQ(ExtractParameters("ENDLOOP:", "ENDLOOP"), "");
    // Without the blank after the colon the first character is lost.
    EXPECT_EQ(ExtractParameters("ENDLOOP:12", "ENDLOOP"), "2");
}

TEST(StepLine, RemarkAnywhereInTheLine) {
    EXPECT_TRUE(IsRemark(R"(REM: "note")"));
    // The "REM:" marker counts even inside a quoted message, while "REMINDER" has no colon and
    // does not match.
    EXPECT_TRUE(IsRemark(R"(MESSAGE: "see REM: here",0)"));
    EXPECT_FALSE(IsRemark(R"(MESSAGE: "REMINDER",0)"));
}

} // namespace
} // namespace zk
