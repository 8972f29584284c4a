// The one UTF-8 decoder: well-formed text, and bytes that are not UTF-8 (each
// read alone as its Latin-1 character).
#include "unicode/Utf8.h"

#include <gtest/gtest.h>

namespace zk::unicode {
namespace {

// Bytes that are not valid UTF-8 each decode to the one code point with the same value as the
// byte.
TEST(Utf8, DecodesWellFormedAndMalformedText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string characters;
    };
    // Each malformed case expects one character per byte, so the overlong, surrogate and
    // out-of-range sequences are all rejected byte by byte.
    const Case cases[] = {
        {"ascii", "az~", U"az~"},
        {"two three four bytes", "\u00E9\u20AC\U0001F600", U"\u00E9\u20AC\U0001F600"},
        {"latin-1 byte", "caf\xE9", U"caf\u00E9"},
        {"stray continuation", "\x80x", U"\u0080x"},
        {"overlong slash", "\xC0\xAF", U"\u00C0\u00AF"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\u00E0\u0080\u00AF"},
        {"surrogate", "\xED\xA0\x80", U"\u00ED\u00A0\u0080"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},
        {"cut off at the end", "a\xE2\x82", U"a\u00E2\u0082"},
        {"lead byte before ascii", "\xC3(", U"\u00C3("},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", U"\u00F8\u0088\u0080\u0080\u0080"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.characters) << c.name;
        // characterCount must agree with the decoder for every case, malformed ones included.
        EXPECT_EQ(characterCount(c.bytes), c.characters.size()) << c.name;
    }
    // valid is true only for a well-formed sequence; a lone 0xE9 decodes but is not valid.
    EXPECT_TRUE(decodeAt("\u20AC", 0).valid);
    EXPECT_FALSE(decodeAt("\xE9", 0).valid);
}

TEST(Utf8, EncodesAndFindsTheLastCharacter) {
    EXPECT_EQ(encodeUtf8(U"a\u00E9\u20AC\U0001F600"), "a\u00E9\u20AC\U0001F600");
    std::string bad;
    // A surrogate and a value above U+10FFFF are each written as U+FFFD.
    appendUtf8(bad, 0xD800);
    appendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\uFFFD\uFFFD");
    EXPECT_EQ(lastCharacterStart(""), 0u);
    EXPECT_EQ(lastCharacterStart("ab"), 1u);
    // The result is a byte offset: the emoji's four bytes start at offset 1.
    EXPECT_EQ(lastCharacterStart("a\U0001F600"), 1u);
    EXPECT_EQ(lastCharacterStart("a\u00E9"), 1u);
    EXPECT_EQ(lastCharacterStart("a\xA9"), 1u); // a stray byte is a character of its own
}

} // namespace
} // namespace zk::unicode
