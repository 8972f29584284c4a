/*
 * Splits a step line into its command and its parameters, and keeps the line itself unchanged for
 * writing back. assignStepLine does the splitting; makeTaskStep applies it to a new, enabled step.
 */
#include "automation/task/TaskStep.h"

namespace zk::automation {

namespace {

std::string_view trimmed(std::string_view s) {
    // Here any control character counts as a blank too, unlike the space-only trim used for dates.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> splitParameters(std::string_view rest) {
    std::vector<std::string> values;
    for (;;) {
        const bool quoted = !rest.empty() && rest.front() == '"';
        if (quoted)
            rest.remove_prefix(1);
        // A quoted value runs to the next quote, so it may contain commas; a bare value runs to
        // the next comma.
        const std::size_t end = rest.find(quoted ? '"' : ',');
        std::string value(end == std::string_view::npos ? rest : trimmed(rest.substr(0, end)));
        // For example, `"a, b", c` gives `"a, b"` and `c`. An unclosed quote takes the rest of the
        // text and still gets a closing quote added.
        values.push_back(quoted ? '"' + value + '"' : value);
        if (end == std::string_view::npos)
            break;
        rest = trimmed(rest.substr(end + 1));
        // The comma after a closing quote separates; after a bare value the comma has been
        // used already, and a second one starts an empty parameter that must stay.
        if (quoted && !rest.empty() && rest.front() == ',')
            rest = trimmed(rest.substr(1));
        if (rest.empty())
            break;
    }
    return values;
}

} // namespace

void assignStepLine(TTaskStep& step, std::string_view line) {
    const std::size_t colon = line.find(':');
    const bool hasColon = colon != std::string_view::npos;
    // Without a colon the command is empty and the whole line is read as parameters.
    step.command = std::string(trimmed(hasColon ? line.substr(0, colon) : std::string_view()));
    step.parameters = splitParameters(trimmed(hasColon ? line.substr(colon + 1) : line));
    step.line = std::string(line);
}

TTaskStep makeTaskStep(std::string_view line) {
    TTaskStep step;
    assignStepLine(step, line);
    return step;
}

} // namespace zk::automation
