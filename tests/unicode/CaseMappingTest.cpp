// The case mapping against the Unicode character database, for every code point
// of the ranges it claims.
#include "unicode/CaseMapping.h"

#include "unicode/Utf8.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace zk::unicode {
namespace {

struct Mapping {
    char32_t upper, lower;
};

std::map<char32_t, Mapping> readUnicodeData() {
    std::map<char32_t, Mapping> data;
    std::ifstream in(ZK_UNICODE_DATA);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field);
        if (fields.size() < 14)
            continue;
        const auto code = char32_t(std::stoul(fields[0], nullptr, 16));
        auto value = [&](const std::string& f) {
            return f.empty() ? code : char32_t(std::stoul(f, nullptr, 16));
        };
        data[code] = {value(fields[12]), value(fields[13])};
    }
    return data;
}

std::size_t utf8Length(char32_t c) {
    std::string text;
    appendUtf8(text, c);
    return text.size();
}

TEST(CaseMapping, FollowsTheUnicodeDataInTheClaimedRanges) {
    const auto data = readUnicodeData();
    ASSERT_GT(data.size(), 30000u) << ZK_UNICODE_DATA << " is missing: scripts/setup installs it";
    int checked = 0;
    for (auto [first, last] : {std::pair<char32_t, char32_t>{0x0000, 0x052F}, {0x1E00, 0x1EFF}}) {
        for (char32_t c = first; c <= last; ++c) {
            const auto it = data.find(c);
            Mapping expected = it == data.end() ? Mapping{c, c} : it->second;
            // Mappings that change the UTF-8 length are left out on purpose.
            if (utf8Length(expected.upper) != utf8Length(c))
                expected.upper = c;
            if (utf8Length(expected.lower) != utf8Length(c))
                expected.lower = c;
            EXPECT_EQ(toUpper(c), expected.upper) << std::hex << "U+" << unsigned(c);
            EXPECT_EQ(toLower(c), expected.lower) << std::hex << "U+" << unsigned(c);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 0x530 + 0x100);
    EXPECT_EQ(toLower(0x2C6F), char32_t(0x2C6F)); // outside the ranges: unchanged
}

TEST(CaseMapping, FoldsTheLettersThatWereMatchedWrongly) {
    // Ÿ and ÿ are one letter; Ź is another.
    EXPECT_EQ(foldCase("\u0178"), foldCase("\u00FF"));
    EXPECT_NE(foldCase("\u0178"), foldCase("\u0179"));
    // Greek capitals with dialytika fold and lowercase alike.
    EXPECT_EQ(lowerUtf8("\u03AA\u03AB"), "\u03CA\u03CB");
    EXPECT_EQ(upperUtf8("\u03CA\u03CB"), "\u03AA\u03AB");
    EXPECT_EQ(encodeUtf8(foldCase("\u03AA\u03AB")), lowerUtf8("\u03AA\u03AB"));
}

TEST(CaseMapping, TextKeepsItsBytesWhereNothingMaps) {
    // Invalid bytes stay as they are; letters change case; lengths never change.
    const std::string mixed = "Ab\xFF\xC3(\u00C9\u0130\u0131\u017F\u1E9E\u4E2D";
    EXPECT_EQ(upperUtf8(mixed), "AB\xFF\xC3(\u00C9\u0130\u0131\u017F\u1E9E\u4E2D");
    EXPECT_EQ(lowerUtf8(mixed), "ab\xFF\xC3(\u00E9\u0130\u0131\u017F\u1E9E\u4E2D");
    EXPECT_EQ(lowerUtf8(mixed).size(), mixed.size());
}

} // namespace
} // namespace zk::unicode
