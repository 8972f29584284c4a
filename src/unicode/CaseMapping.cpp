/*
 * Maps letter case by binary search in a table of code, upper and lower rows, with a direct path
 * for ASCII. The UTF-8 functions walk the text with decodeAt, re-encode each mapped character with
 * appendUtf8, and copy undecodable bytes unchanged. foldCase first decodes to 32-bit characters
 * and then lowercases each one in place.
 */
#include "unicode/CaseMapping.h"

#include "unicode/Utf8.h"

#include <algorithm>
#include <iterator>

namespace zk::unicode {
namespace {

struct CaseRow {
    char32_t code, upper, lower;
};

constexpr CaseRow kRows[] = {
#include "unicode/CaseTable.inc"
};

// lower_bound needs kRows sorted by code in ascending order. A character absent from the table
// yields nullptr, and the callers then return it unchanged.
const CaseRow* rowOf(char32_t c) {
    const auto it =
        std::lower_bound(std::begin(kRows), std::end(kRows), c,
                         [](const CaseRow& row, char32_t key) { return row.code < key; });
    return it != std::end(kRows) && it->code == c ? it : nullptr;
}

std::string mapUtf8(std::string_view text, char32_t (*map)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        if (d.valid)
            appendUtf8(out, map(d.character));
        else
            out += text[pos];
        pos += d.length;
    }
    return out;
}

} // namespace

char32_t toUpper(char32_t c) {
    // Subtracting 32 turns 'a' (0x61) into 'A' (0x41); any other ASCII character is returned
    // unchanged.
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 32 : c;
    const CaseRow* row = rowOf(c);
    return row ? row->upper : c;
}

char32_t toLower(char32_t c) {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    const CaseRow* row = rowOf(c);
    return row ? row->lower : c;
}

std::string upperUtf8(std::string_view text) {
    return mapUtf8(text, toUpper);
}

std::string lowerUtf8(std::string_view text) {
    return mapUtf8(text, toLower);
}

std::u32string foldCase(std::string_view text) {
    std::u32string folded = decodeUtf8(text);
    for (char32_t& c : folded)
        c = toLower(c);
    return folded;
}

} // namespace zk::unicode
