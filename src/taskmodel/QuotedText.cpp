/*
 * Reads one double-quoted value from the start of the text, where a doubled quote stands for one
 * quote. The text after the closing quote, less one comma, is kept for the next read: "a""b","c"
 * gives a"b and leaves "c". Text with no closing quote gives nullopt.
 */
#include "taskmodel/QuotedText.h"

namespace zk {

std::optional<QuotedText> ReadQuotedText(std::string_view text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    QuotedText read;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            read.value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            read.value += '"';
            ++i;
        } else {
            const std::size_t after = i + 1 < text.size() && text[i + 1] == ',' ? i + 2 : i + 1;
            read.rest = std::string(text.substr(after));
            return read;
        }
    }
    return std::nullopt;
}

} // namespace zk
