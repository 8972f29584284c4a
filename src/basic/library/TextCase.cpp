/*
 * Changes the letter case of UTF-8 text. It decodes one- and two-byte sequences into code points,
 * maps each one through upperOf or lowerOf, and encodes the result again with append. Both
 * mappings pair letters either by a fixed offset or by the low bit of the code point. Every mapped
 * result stays below U+0800, so append never needs more than two bytes for a mapped letter.
 */
#include "basic/library/TextCase.h"

#include <cstdint>

namespace basic::lib {

namespace {

uint32_t upperOf(uint32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0x80)
        return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~1u;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0)
        return c - 1;
    if (c == 0x3C2) // final sigma
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

uint32_t lowerOf(uint32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1u;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
        return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

void append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Maps the two-byte sequences (U+0080..U+07FF, where all the mapped letters lie) and ASCII;
// everything else is copied unchanged.
std::string mapCase(std::string_view s, uint32_t (*map)(uint32_t)) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char(map(c));
        } else if (c >= 0xC2 && c < 0xE0 && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Example: 'é' is C3 A9, and (0x03 << 6) | 0x29 gives U+00E9. upperOf turns it into
            // U+00C9, and append writes C3 89.
            uint32_t cp = (uint32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            append(out, map(cp));
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

std::string upperText(std::string_view s) {
    return mapCase(s, upperOf);
}

std::string lowerText(std::string_view s) {
    return mapCase(s, lowerOf);
}

} // namespace basic::lib
