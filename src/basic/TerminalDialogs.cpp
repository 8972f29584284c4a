/*
 * Console message and input boxes. The prompt and title go to the output stream; in interactive
 * mode the answer is read as one line from the input stream. Otherwise, and at end of input, the
 * default answer is used.
 */
#include "basic/TerminalDialogs.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace basic {
namespace {

struct Choice {
    const char* label;
    int result; // vbOK 1, vbCancel 2, vbAbort 3, vbRetry 4, vbIgnore 5, vbYes 6, vbNo 7
};

// The low three bits of `buttons` select the button set. The values 0, 6 and 7 fall to the default
// and give OK alone.
std::vector<Choice> choicesOf(int buttons) {
    switch (buttons & 7) {
    case 1:
        return {{"OK", 1}, {"Cancel", 2}};
    case 2:
        return {{"Abort", 3}, {"Retry", 4}, {"Ignore", 5}};
    case 3:
        return {{"Yes", 6}, {"No", 7}, {"Cancel", 2}};
    case 4:
        return {{"Yes", 6}, {"No", 7}};
    case 5:
        return {{"Retry", 4}, {"Cancel", 2}};
    default:
        return {{"OK", 1}};
    }
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int TerminalDialogs::messageBox(const std::string& prompt, int buttons, const std::string& title) {
    std::vector<Choice> choices = choicesOf(buttons);
    // Bits 8 and 9 give the index of the default button. For example, buttons 0x103 is
    // Yes/No/Cancel with index 1, so the default is No. An index past the end of the set falls
    // back to the first button.
    size_t defaultIndex = size_t((buttons >> 8) & 3);
    if (defaultIndex >= choices.size())
        defaultIndex = 0;
    if (!title.empty())
        out_ << "[" << title << "] ";
    out_ << prompt << "\n";
    // In non-interactive mode, and for single-button boxes, the default answer is returned at once
    // without reading input.
    if (!interactive_ || choices.size() == 1)
        return choices[defaultIndex].result;
    while (true) {
        out_ << "(";
        for (size_t i = 0; i < choices.size(); ++i)
            out_ << (i ? "/" : "") << choices[i].label;
        out_ << ", Enter: " << choices[defaultIndex].label << ") " << std::flush;
        std::string answer;
        // End of input and an empty line both take the default. An answer that matches no button
        // prints the choices again and reads another line.
        if (!std::getline(in_, answer))
            return choices[defaultIndex].result;
        if (answer.empty())
            return choices[defaultIndex].result;
        // A whole label or its first letter picks the button.
        for (const Choice& c : choices) {
            std::string l = lower(c.label);
            if (lower(answer) == l || lower(answer) == l.substr(0, 1))
                return c.result;
        }
    }
}

std::optional<std::string> TerminalDialogs::inputBox(const std::string& prompt,
                                                     const std::string& title,
                                                     const std::string& defaultText) {
    if (!title.empty())
        out_ << "[" << title << "] ";
    out_ << prompt;
    if (!defaultText.empty())
        out_ << " [" << defaultText << "]";
    // Interactive prompts stay on the same line for the answer; non-interactive ones end the line.
    out_ << (interactive_ ? " " : "\n") << std::flush;
    if (!interactive_)
        return defaultText;
    std::string answer;
    if (!std::getline(in_, answer))
        return std::nullopt; // end of input cancels
    // An empty line accepts the default text, which may itself be empty.
    return answer.empty() ? defaultText : answer;
}

} // namespace basic
