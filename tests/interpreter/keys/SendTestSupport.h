/*
 * popParameter cuts one parameter off the front of a step's text and leaves the rest in its
 * argument. sendEdgeCases gives the rows that the parameterized SEND test runs one at a time. Each
 * row pairs a SEND parameter text with the text a window should show, the pauses in milliseconds
 * the sender should ask for, and whether exactly one report is expected.
 */
#pragma once

// What the SEND tests share: the step-line PopParameter and the table of SEND steps with
// what a window shows of them ("C-" and "A-" for keys typed with Ctrl and Alt, "<TAB>" for
// keys without text).

#include <ostream>
#include <string>
#include <vector>

namespace {

// The step-line PopParameter, as the task model defines it; the interpreter hands the real
// one to the sender.
inline std::string popParameter(std::string& rest) {
    // Empty text or "0" gives "0" and leaves rest as it was.
    if (rest.empty() || rest == "0")
        return "0";
    if (rest.find("\",") != std::string::npos) {
        // With a quote followed by a comma somewhere, a leading quoted value is read up to its
        // closing quote: "50",abc gives 50 and leaves abc. An unquoted value runs up to the first
        // comma.
        if (rest.front() == '"') {
            // inner drops the first and last characters of rest. quote marks where the value ends,
            // and quote + 3 skips the opening quote, the closing quote and the comma.
            const std::string inner = rest.substr(1, rest.size() - 2);
            const auto quote = inner.find('"');
            // With no closing quote, the value is empty and rest is left unchanged.
            if (quote == std::string::npos)
                return "";
            std::string value = inner.substr(0, quote);
            rest = rest.substr(std::min(rest.size(), quote + 3));
            return value;
        }
        const auto comma = rest.find(',');
        std::string value = rest.substr(0, comma);
        rest = rest.substr(comma + 1);
        return value;
    }
    // Without a quote-comma pair, the parameter ends at the first comma: a,b gives a and leaves b.
    if (const auto comma = rest.find(','); comma != std::string::npos) {
        std::string value = rest.substr(0, comma);
        rest = rest.substr(comma + 1);
        return value;
    }
    // The last parameter takes everything left, with its first and last characters dropped if it
    // contains a quote anywhere.
    std::string value = rest.find('"') != std::string::npos && rest.size() >= 2
                            ? rest.substr(1, rest.size() - 2)
                            : rest;
    rest.clear();
    return value;
}

// shown is what RecordingKeyboard's shown must equal afterwards, sleeps the pauses the sender must
// request, and reported whether exactly one report is expected.
struct SendCase {
    const char* name;
    const char* parameterText;
    const char* shown;
    std::vector<int> sleeps;
    bool reported;
};

// Test names show the case's name, not its bytes.
inline void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::vector<SendCase> sendEdgeCases() {
    // In EmptyPauseTime, popping 1 and then the empty quoted value leaves abc, which is still
    // typed although the step is reported. A flag that is not a number is reported, and everything
    // after it is typed, the pause text included.
    return {
        SendCase{"NoPause", R"(0,"50",abc)", "abc", {}, false},
        SendCase{"Pause", R"(1,"500",abc)", "abc", {500}, false},
        SendCase{"PauseFlagNotOne", R"(2,"500",abc)", "abc", {}, false},
        SendCase{"EmptyPauseTime", R"(1,"",abc)", "abc", {}, true},
        SendCase{"BadPauseFlagTypesThePauseToo", R"(x,"50",abc)", R"("50",abc)", {}, true},
        SendCase{"ShiftHeldToTheEnd", R"(0,"50",+abc)", "ABC", {}, false},
        SendCase{"ShiftedCharacterReleasesShift", R"(0,"50",+a!b)", "A!b", {}, false},
        SendCase{"CtrlHeldOverAGroup", R"(0,"50",^(ab)c)", "C-aC-bc", {}, false},
        SendCase{"RepeatCount", R"(0,"50",{TAB 3})", "<TAB><TAB><TAB>", {}, false},
        SendCase{"RepeatCountZero", R"(0,"50",{TAB 0})", "", {}, false},
        SendCase{"RepeatedText", R"(0,"50",{X 2})", "XX", {}, false},
        SendCase{"RepeatedWord", R"(0,"50",{ab 2})", "abab", {}, false},
        SendCase{"NamesAreCaseSensitive", R"(0,"50",{enter})", "enter", {}, false},
        SendCase{"LoneBraceSkipped", R"(0,"50",abc{)", "abc", {}, false},
        SendCase{"ClosingBrace", R"(0,"50",{}})", "}", {}, false},
        SendCase{"CommaAndQuote", R"(0,"50",a,b"c)", R"(a,b"c)", {}, false},
        SendCase{"EscapedNotation", R"(0,"50",{+}{^}{%}{~}{(}{)}{{})", "+^%~(){", {}, false},
        SendCase{"TildeIsEnter", R"(0,"50",a~b)", "a<ENTER>b", {}, false},
        SendCase{"AltWithFunctionKey", R"(0,"50",%{F12})", "A-<F12>", {}, false},
        SendCase{"SpecialKeys", R"(0,"50",{BS}{BKSP}{DEL}{ESC})", "<BS><BS><DEL><ESC>", {}, false},
        SendCase{"ClosingBraceOutsideBraces", R"(0,"50",a}b)", "a}b", {}, false},
        SendCase{"BadRepeatCountTypesNothing", R"(0,"50",a{TAB x}b)", "ab", {}, true},
        SendCase{"OneReportPerStep", R"(x,"50",{TAB x}{TAB y})", R"("50",)", {}, true},
        SendCase{"BraceShiftedKeepsShiftHeldByPlus", R"(0,"50",+{!}x)", "!X", {}, false},
        SendCase{"BraceShiftedWithoutPlus", R"(0,"50",{!}x)", "!x", {}, false},
        SendCase{"CharactersOutsideTheLayout", R"(0,"50",é{ß 2}½)", "éßß½", {}, false},
        SendCase{"AltGrCharacterTypedAsItself", R"(0,"50",€)", "€", {}, false},
        SendCase{"EmptyKeystrokes", R"(0,"50",)", "", {}, false},
    };
}

} // namespace
