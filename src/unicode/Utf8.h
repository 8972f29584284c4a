#pragma once
// The one UTF-8 decoder and encoder of the code base. Text from outside
// (window titles, task files, scripts) may hold bytes that are not UTF-8:
// each such byte decodes alone, as the Latin-1 character of its value, so
// that older single-byte text still reads sensibly and nothing is lost.

#include <cstddef>
#include <string>
#include <string_view>

namespace zk::unicode {

struct Decoded {
    char32_t character;
    std::size_t length; // bytes taken: 1 to 4
    bool valid;         // false: a byte that begins no well-formed sequence
};

// The character that starts at s[pos] (pos < s.size()). Overlong forms,
// surrogates, values above U+10FFFF and cut-off sequences are not valid.
Decoded decodeAt(std::string_view s, std::size_t pos);

std::u32string decodeUtf8(std::string_view s);
// The number of characters, counted as decodeUtf8 counts them.
std::size_t characterCount(std::string_view s);
// Where the last character of s starts (0 for an empty text).
std::size_t lastCharacterStart(std::string_view s);

// c in UTF-8; a value that is no character (a surrogate, above U+10FFFF)
// becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view text);

} // namespace zk::unicode
