/*
 * Builds the argument list in one left-to-right pass, appending each plain, escaped or quoted
 * character to the current argument until a blank closes it; the quote branches move the shared
 * index onto their closing quote.
 */
#include "taskmodel/ArgumentSplitter.h"

namespace zk {

std::optional<std::vector<std::string>> splitArguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Runs of blanks produce no empty arguments, but an empty quote such as '' sets inArgument
        // and still yields one empty argument.
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            if (++i == text.size())
                return std::nullopt;
            current += text[i];
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            current.append(text.substr(i + 1, end - i - 1));
            // The loop's ++i then steps past the closing quote.
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == text.size())
                    return std::nullopt;
                if (text[i] == '"')
                    break;
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                current += text[i];
            }
        } else {
            current += c;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

} // namespace zk
