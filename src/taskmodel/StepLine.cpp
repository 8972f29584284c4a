/*
 * Splits a step line into its keyword and parameter text, and takes parameters off the front of
 * that text one at a time.
 */
#include "taskmodel/StepLine.h"

namespace zk {

std::string ExtractKeyword(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(0, colon));
}

std::string ExtractParameters(std::string_view line, std::string_view keyword) {
    // Skips the keyword's length plus the colon and blank without checking that the line starts
    // with them: "WAIT: 5" with "WAIT" gives "5".
    const std::size_t start = keyword.size() + 2;
    return start >= line.size() ? std::string() : std::string(line.substr(start));
}

std::string PopParameter(std::string& rest) {
    if (rest.empty() || rest == "0")
        return "0";

    // With rest "ab",1, inner is ab", (the last character dropped), quote is 2, the value is ab,
    // and five characters are erased, leaving 1.
    if (rest.find("\",") != std::string::npos) {
        if (rest.front() == '"') {
            // The value runs from after the opening quote to the first quote
            // inside; the closing quote and the comma after it are dropped.
            const std::string_view inner = std::string_view(rest).substr(1, rest.size() - 2);
            const std::size_t quote = inner.find('"');
            if (quote == std::string_view::npos)
                return std::string();
            std::string value(inner.substr(0, quote));
            rest.erase(0, std::min(rest.size(), quote + 3));
            return value;
        }
        const std::size_t comma = rest.find(',');
        std::string value = rest.substr(0, comma);
        rest.erase(0, comma + 1);
        return value;
    }

    if (const std::size_t comma = rest.find(','); comma != std::string::npos) {
        std::string value = rest.substr(0, comma);
        rest.erase(0, comma + 1);
        return value;
    }
    std::string value;
    // The last parameter loses its first and last characters when it holds a quote anywhere: "x"
    // gives x.
    if (rest.find('"') != std::string::npos)
        value = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string();
    else
        value = rest;
    rest.clear();
    return value;
}

bool IsRemark(std::string_view line) {
    return line.find("REM: ") != std::string_view::npos;
}

} // namespace zk
