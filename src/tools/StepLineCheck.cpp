/*
 * Checks one step line against the command catalogue and returns its errors and warnings.
 * checkStepLine first screens the line's shape and keyword, then picks a check by the command's
 * read mode. LineCheck gathers findings as it goes: it splits a parameter list the way writers
 * compose it, confirms that PopParameter reads each value back unchanged, and checks bare values
 * as non-negative whole numbers within the ranges kRanges gives by parameter name. A few commands
 * get their own rules in checkOwn.
 */
#include "tools/StepLineCheck.h"

#include "taskmodel/CommandCatalogue.h"
#include "taskmodel/Decimal.h"
#include "taskmodel/QuotedText.h"
#include "taskmodel/StepLine.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace zk::tools {
namespace {

// One value as the writer composed it.
struct Written {
    // The value without its surrounding quotes.
    std::string value;
    // Whether the writer put the value in quotes; no escaping of quotes is recognised here.
    bool quoted = false;
};

// Applies to every parameter whose catalogue name equals parameter, whatever the command.
struct Range {
    std::string_view parameter;
    int low, high;
};

// The values a bare parameter may take, by the parameter's name.
constexpr Range kRanges[] = {
    {"window state", 0, 3},
    {"bring to front", 0, 1},
    {"flag", 0, 1},
    {"log flag", 0, 1},
    {"port", 0, 65535},
    {"transfer type", 0, 2},
    {"when mail waits", 0, 1},
    {"when no mail waits", 0, 1},
    {"mode", 0, 2},
    {"connect", 0, 1},
    {"pause flag", 0, 1},
    {"unit", 0, 1},
    {"check interval", 1, std::numeric_limits<int>::max()},
    {"when not found", 0, 2},
};

// "parameter 2 (window state)": where the fault sits in the list.
std::string named(std::size_t index, const ParameterInfo& parameter) {
    // index is 0-based, so index 1 prints as "parameter 2".
    return "parameter " + std::to_string(index + 1) + " (" + std::string(parameter.name) + ")";
}

// Holds the findings of one line. Each check appends to them and most checks continue after an
// error, so one line can report several findings.
class LineCheck {
public:
    std::vector<Finding> findings;

    void error(std::string text) { findings.push_back({true, std::move(text)}); }
    void warning(std::string text) { findings.push_back({false, std::move(text)}); }

    // Splits text as the writers compose it: a quoted value runs to its
    // closing quote, a bare one to the next comma. nullopt after an error.
    std::optional<std::vector<Written>> split(std::string_view text) {
        std::vector<Written> values;
        std::size_t pos = 0;
        // Empty text yields no values. The text "a",1 yields a quoted a and a bare 1. The text
        // "a"b fails because the closing quote is followed by neither a comma nor the end.
        while (pos < text.size()) {
            Written item;
            if (text[pos] == '"') {
                const std::size_t close = text.find('"', pos + 1);
                if (close == std::string_view::npos) {
                    error("unbalanced quotes: the value " + std::string(text.substr(pos)) +
                          " has no closing quote");
                    return std::nullopt;
                }
                item = {std::string(text.substr(pos + 1, close - pos - 1)), true};
                pos = close + 1;
                if (pos < text.size() && text[pos] != ',') {
                    error("unbalanced quotes: a quote inside the value \"" + item.value +
                          "\" ends it (values cannot hold a quote)");
                    return std::nullopt;
                }
            } else {
                // A bare value stops at the next comma or at the end of the text, and it may be
                // empty: 1,,2 gives a middle value of "".
                const std::size_t end = std::min(text.find(',', pos), text.size());
                item = {std::string(text.substr(pos, end - pos)), false};
                if (item.value.find('"') != std::string::npos) {
                    error("unbalanced quotes in " + item.value);
                    return std::nullopt;
                }
                pos = end;
            }
            values.push_back(std::move(item));
            // Skips the comma after a value. A comma as the last character, as in 1, leaves
            // nothing to read, so it fails instead of yielding an empty last value.
            if (pos < text.size() && ++pos == text.size()) {
                error("the parameter list ends with a comma");
                return std::nullopt;
            }
        }
        return values;
    }

    // The handler pops what was written; where it reads something else the
    // value holds a comma or quote that the format cannot carry.
    bool readsBackAsWritten(std::string_view text, const std::vector<Written>& values,
                            std::span<const ParameterInfo> parameters) {
        std::string rest(text);
        // Values beyond the catalogue's parameters are not compared, and the first mismatch stops
        // the check.
        for (std::size_t i = 0; i < values.size() && i < parameters.size(); ++i) {
            const std::string popped = PopParameter(rest);
            if (popped != values[i].value) {
                error(named(i, parameters[i]) + " \"" + values[i].value + "\" reads back as \"" +
                      popped +
                      "\": a comma inside the last quoted value, or a quote followed by a "
                      "comma, splits it");
                return false;
            }
        }
        return true;
    }

    void checkNumber(std::size_t index, const ParameterInfo& parameter, const std::string& value) {
        const std::optional<int> number = parseDecimal(value);
        // Negative numbers fail here, so a range's low bound matters only when it is above 0, as
        // for check interval. For example, window state 5 reports "must be from 0 to 3, not 5",
        // and check interval 0 reports "must be 1 or more, not 0".
        if (!number || *number < 0) {
            error(named(index, parameter) + " \"" + value + "\" is not a whole number");
            return;
        }
        for (const Range& range : kRanges)
            if (range.parameter == parameter.name && (*number < range.low || *number > range.high))
                error(named(index, parameter) + " must be " +
                      (range.high == std::numeric_limits<int>::max()
                           ? std::to_string(range.low) + " or more"
                           : "from " + std::to_string(range.low) + " to " +
                                 std::to_string(range.high)) +
                      ", not " + value);
    }

    // A comma-separated list against the catalogue's parameters; the values
    // when they read back as written.
    std::optional<std::vector<Written>> checkList(std::string_view text,
                                                  std::span<const ParameterInfo> parameters,
                                                  std::size_t required) {
        auto values = split(text);
        // The range and quoting checks run only when the list splits and reads back as written.
        if (!values || !readsBackAsWritten(text, *values, parameters))
            return std::nullopt;
        if (values->size() > parameters.size())
            warning("takes " + std::to_string(parameters.size()) + " parameters, not " +
                    std::to_string(values->size()) + ": the rest is ignored");
        // Only the first missing parameter is named: with three required and one written,
        // parameter 2 is reported.
        if (values->size() < required)
            error(named(values->size(), parameters[values->size()]) + " is missing");
        for (std::size_t i = 0; i < values->size() && i < parameters.size(); ++i) {
            const ParameterInfo& parameter = parameters[i];
            const Written& value = (*values)[i];
            // Bare parameters must be numbers, while a quoted parameter written bare only warns.
            if (parameter.kind == ParameterKind::Bare)
                checkNumber(i, parameter, value.value);
            else if (!value.quoted)
                warning(named(i, parameter) + " " + value.value + " should be written in quotes");
        }
        return values;
    }

    // Commands with rules of their own.
    void checkOwn(const CommandInfo& command, const std::string& text) {
        const std::string_view keyword = command.keyword;
        if (keyword == "PAUSE")
            return checkPause(text);
        if (keyword == "OS")
            return checkOs(text);
        if (keyword == "SEND") {
            std::string rest = text;
            // SEND takes its two numbers with PopParameter and leaves the keystrokes in rest. It
            // warns when nothing is left, or when popping changed nothing.
            const std::string flag = PopParameter(rest);
            const std::string pause = PopParameter(rest);
            checkNumber(0, command.parameters[0], flag);
            checkNumber(1, command.parameters[1], pause);
            if (rest.empty() || rest == text)
                warning("sends no keystrokes");
            return;
        }
        if (keyword == "WAIT") {
            // At least five values are required. A fifth value of "0" with no sixth value, or an
            // empty one, is an error.
            const auto values = checkList(text, command.parameters, 5);
            if (values && values->size() >= 5 && (*values)[4].value == "0" &&
                (values->size() < 6 || (*values)[5].value.empty()))
                error("names no task to start when the window does not appear");
            return;
        }
        // SOUND, INTERNET, SCRIPT: a quoted value and the digits after it.
        checkList(text, command.parameters, command.parameters.size());
    }

    void checkPause(const std::string& text) {
        const std::size_t blank = text.find(' ');
        // The unit is everything after the first blank, so "5 seconds" passes while "5  seconds"
        // or "5seconds" fails. The number before it must be non-negative.
        const std::string unit = blank == std::string::npos ? "" : text.substr(blank + 1);
        if (unit != "seconds" && unit != "minutes" && unit != "milliseconds" && unit != "second" &&
            unit != "minute" && unit != "millisecond") {
            error("expected a whole number, one blank and \"seconds\", \"minutes\" or "
                  "\"milliseconds\", not \"" +
                  text + "\"");
            return;
        }
        const std::optional<int> number = parseDecimal(text.substr(0, blank));
        if (!number || *number < 0)
            error("the length of the pause \"" + text.substr(0, blank) +
                  "\" is not a whole number");
    }

    void checkOs(const std::string& text) {
        static constexpr std::string_view kOperations[] = {"Reboot Computer", "Shutdown Windows",
                                                           "Shutdown Zentrik", "Logout"};
        // The fixed operations must match exactly, case and blanks included.
        if (std::find(std::begin(kOperations), std::end(kOperations), text) !=
            std::end(kOperations))
            return;
        if (text.starts_with("Login,")) {
            static constexpr ParameterInfo kLogin[] = {{"user", ParameterKind::Quoted},
                                                       {"password", ParameterKind::Quoted},
                                                       {"domain", ParameterKind::Quoted}};
            // Skips the six characters of "Login," and requires all three quoted values.
            checkList(std::string_view(text).substr(6), kLogin, 3);
            return;
        }
        error("unknown operation \"" + text +
              "\": expected Reboot Computer, Shutdown Windows, Shutdown Zentrik, Logout or "
              "Login,\"user\",\"password\",\"domain\"");
    }
};

// Only ASCII letters change; other bytes pass through unchanged. The result is used to suggest the
// upper-case keyword.
std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    return out;
}

// A missing trailing number reads as 0, but a missing text value reads as
// "0" too: every parameter up to the last text value must be written.
std::size_t textValuesUpTo(std::span<const ParameterInfo> parameters) {
    // For example, Quoted, Bare, Quoted, Bare gives 3, so the trailing Bare may be left out. A
    // list of only Bare parameters gives 0.
    std::size_t required = 0;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].kind == ParameterKind::Quoted)
            required = i + 1;
    return required;
}

} // namespace

std::vector<Finding> checkStepLine(std::string_view line) {
    LineCheck check;
    // The keyword is read before the blank check. Each screening check up to the read-mode switch
    // ends the check when it fails.
    const std::string keyword = ExtractKeyword(line);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        check.error("an empty step line");
        return check.findings;
    }
    if (line.find(':') == std::string_view::npos) {
        check.error("not a step line: expected KEYWORD: PARAMETERS");
        return check.findings;
    }
    // REM lines are accepted without being looked up.
    if (keyword == "REM")
        return check.findings;
    const CommandInfo* command = findCommand(keyword);
    if (!command) {
        if (const CommandInfo* near = findCommand(upper(keyword)))
            check.error("unknown command \"" + keyword + "\": keywords are upper case, " +
                        std::string(near->keyword));
        else
            check.error("unknown command \"" + keyword + "\"");
        return check.findings;
    }
    // A known command on a line that IsRemark treats as a remark only warns, since the line never
    // runs.
    if (IsRemark(line)) {
        check.warning("contains \"REM: \", so it is a remark and never runs");
        return check.findings;
    }
    const std::size_t after = keyword.size() + 1;
    // The character right after "KEYWORD:" must be a blank; "PAUSE:5 seconds" fails because the 5
    // would be lost.
    if (after < line.size() && line[after] != ' ') {
        check.error("expected one blank after \"" + keyword +
                    ":\": the first character of the parameters is lost");
        return check.findings;
    }
    const std::string text = ExtractParameters(line, keyword);
    // MESSAGE reads its text whole, a doubled quote standing for one quote.
    if (keyword == "MESSAGE") {
        // Only when the quoted text holds a quote, written as a doubled quote in the line, is the
        // list after it checked alone, against the parameters after the first with none required.
        // Otherwise MESSAGE falls through to its read mode.
        if (const auto quoted = ReadQuotedText(text);
            quoted && quoted->value.find('"') != std::string::npos) {
            check.checkList(quoted->rest, command->parameters.subspan(1), 0);
            return check.findings;
        }
    }
    switch (command->read) {
    case ReadMode::Pop:
        check.checkList(text, command->parameters, textValuesUpTo(command->parameters));
        break;
    case ReadMode::Strip:
        // The text must hold exactly two quotes, one at each end. "/a/b" in quotes passes, while
        // an unquoted /a/b or a value with a third quote inside fails.
        if (text.size() < 2 || text.front() != '"' || text.back() != '"' ||
            text.find('"', 1) != text.size() - 1)
            check.error("expected one quoted path, not " + text);
        break;
    case ReadMode::Whole:
        if (text.empty())
            check.error("names no window");
        break;
    case ReadMode::Own:
        check.checkOwn(*command, text);
        break;
    case ReadMode::NotDispatched:
    case ReadMode::None:
        break;
    }
    return check.findings;
}

} // namespace zk::tools
