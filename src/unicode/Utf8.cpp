/*
 * Decodes and encodes UTF-8, with all checks in decodeAt; every other reader here calls it in a
 * loop and advances by the length it returns. A byte that begins no well-formed sequence comes
 * back alone, with its own value and length 1. Each loop therefore always moves forward and drops
 * no byte. appendUtf8 is the single encoder, and encodeUtf8 applies it to each character.
 */
#include "unicode/Utf8.h"

namespace zk::unicode {

Decoded decodeAt(std::string_view s, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    const Decoded alone{lead, 1, lead < 0x80};
    // Lead bytes 0xC0-0xF7 announce 1 to 3 continuation bytes, so 0xE2 needs 2. Continuation bytes
    // (0x80-0xBF) and 0xF8-0xFF get 0 and return alone.
    const std::size_t extra = lead < 0xC0   ? 0
                              : lead < 0xE0 ? 1
                              : lead < 0xF0 ? 2
                              : lead < 0xF8 ? 3
                                            : 0;
    // The sequence occupies pos..pos+extra, so it fits only when pos+extra < size. For 3 bytes at
    // the very end, pos+2 equals size-1 and passes.
    if (extra == 0 || pos + extra >= s.size())
        return alone;
    // Keeps the lead's payload bits: the mask is 0x1F for 1 extra byte, 0x0F for 2 and 0x07 for 3.
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return alone;
        // Each continuation adds 6 bits. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80, the smallest value that
    // needs two bytes.
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return alone;
    return {c, extra + 1, true};
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const Decoded d = decodeAt(s, pos);
        out.push_back(d.character);
        pos += d.length;
    }
    return out;
}

std::size_t characterCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); ++count)
        pos += decodeAt(s, pos).length;
    return count;
}

std::size_t lastCharacterStart(std::string_view s) {
    // A character is at most 4 bytes: look back that far for one that ends the text.
    for (std::size_t back = 1; back <= 4 && back <= s.size(); ++back) {
        // The shortest candidate is tried first, so a trailing ASCII byte is accepted at back 1.
        const Decoded d = decodeAt(s, s.size() - back);
        if (d.valid && d.length == back)
            return s.size() - back;
    }
    // When no candidate ends exactly at the end, the last byte counts as a character of its own.
    return s.empty() ? 0 : s.size() - 1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    // For example, 0x20AC takes the three-byte branch and produces E2 82 AC.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

} // namespace zk::unicode
