/*
 * Case-insensitive matching, character-count truncation and Latin-1 conversion of UTF-8 text, all
 * carried out by the shared unicode helpers.
 */
#include "platform/linux/x11/TextMatching.h"

#include "unicode/CaseMapping.h"
#include "unicode/Utf8.h"

namespace zk {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return unicode::foldCase(a) == unicode::foldCase(b);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return unicode::foldCase(text).find(unicode::foldCase(part)) != std::u32string::npos;
}

std::string truncateCharacters(std::string_view utf8, std::size_t maxCharacters) {
    std::size_t pos = 0;
    // Each step advances by the decoded character's byte length, so the cut falls on a character
    // boundary; a maxCharacters of 0 gives an empty string.
    for (std::size_t count = 0; pos < utf8.size() && count < maxCharacters; ++count)
        pos += unicode::decodeAt(utf8, pos).length;
    return std::string(utf8.substr(0, pos));
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    for (unsigned char c : latin1)
        unicode::appendUtf8(out, c);
    return out;
}

} // namespace zk
