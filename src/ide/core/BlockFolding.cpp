/*
 * Decides from one line's lexer spans whether the line opens or closes a fold block. foldChange
 * lowercases the text of every span that is not a comment, skips leading Public, Private, Static
 * and Friend, and judges by the first remaining word and the one after it.
 */
#include "ide/core/BlockFolding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace zk::ide {

namespace {

bool isOneOf(const std::string& word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

int foldChange(std::string_view text, std::span<const basic::TextSpan> spans) {
    std::vector<std::string> words;
    for (const basic::TextSpan& s : spans) {
        if (s.kind == basic::SpanKind::Comment)
            continue;
        std::string word(text.substr(s.offset, s.length));
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        words.push_back(std::move(word));
    }
    size_t first = 0;
    // "Public Static Sub X" lands on "sub" and gives +1. A line that is empty or holds only
    // modifiers gives 0.
    while (first < words.size() && isOneOf(words[first], {"public", "private", "static", "friend"}))
        ++first;
    if (first >= words.size())
        return 0;
    const std::string& w = words[first];
    const std::string next = first + 1 < words.size() ? words[first + 1] : std::string();
    // "End Sub" closes a block, while "End" alone or "End Enum" gives 0.
    if (w == "end")
        return isOneOf(next, {"sub", "function", "property", "type", "if", "select", "with"}) ? -1
                                                                                              : 0;
    if (isOneOf(w, {"next", "loop", "wend"}))
        return -1;
    if (isOneOf(w, {"sub", "function", "property", "with", "for", "do"}))
        return 1;
    if (w == "while" || (w == "select" && next == "case"))
        return 1;
    // "Type Point" opens a block, while "Type = 3" is an assignment and gives 0.
    if (w == "type" && next != "=")
        return 1;
    // A one-line If has a statement after Then.
    if (w == "if" || w == "#if")
        return words.back() == "then" ? 1 : 0;
    return 0;
}

} // namespace zk::ide
