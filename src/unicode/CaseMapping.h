#pragma once
// The one case mapping of the code base: the simple (one character to one
// character) upper- and lowercase mappings of the Unicode character database
// for U+0000-U+052F (Latin, Latin-1, Latin Extended-A and -B, IPA, Greek and
// Coptic, Cyrillic and its supplement) and U+1E00-U+1EFF (Latin Extended
// Additional). Characters outside these ranges keep their case, and so do
// those whose mapping has a UTF-8 form of another length (U+0130, U+0131,
// U+017F and a few more): text keeps every byte position when its case changes.

#include <string>
#include <string_view>

namespace zk::unicode {

char32_t toUpper(char32_t c);
char32_t toLower(char32_t c);

// UTF-8 text with every character mapped; bytes that are not UTF-8 are kept
// as they are.
std::string upperUtf8(std::string_view text);
std::string lowerUtf8(std::string_view text);

// Text folded for comparisons without regard to case: decoded as decodeUtf8
// does, each character lowercased.
std::u32string foldCase(std::string_view text);

} // namespace zk::unicode
