/*
 * Tests hotkey strings, which are modifier prefixes (% for Ctrl, ^ for Alt, & for Shift) followed
 * by one UTF-8 key character. It checks both the shortcut text built from them and the decoded
 * parts.
 */
#include "taskmodel/Hotkey.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(Hotkey, ShortcutText) {
    // Text lists Shift, then Ctrl, then Alt. An upper-case letter, a key off the US layout, or an
    // empty string gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"%^k", "Ctrl+Alt+K"},
        {"&%f", "Shift+Ctrl+F"},
        {"^a", "Alt+A"},
        {"%7", "Ctrl+7"},
        {"%^ ", "Ctrl+Alt+Space"},
        {"%;", "Ctrl+;"},
        {"%K", ""},
        {"%!", ""},
        {"", ""},
        {"%\xC3\xBC", ""}, // ü is not on the US layout
    };
    for (const auto& [hotkey, text] : cases)
        EXPECT_EQ(hotkeyShortcutText(hotkey), text) << hotkey;
}

TEST(Hotkey, DecodesModifiersAndAMultiByteKey) {
    // Decoding accepts a multi-byte key even though its text is empty. A cut-off UTF-8 sequence
    // fails.
    const auto parts = decodeHotkey("%&\xC3\xBC");
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->ctrl);
    EXPECT_TRUE(parts->shift);
    EXPECT_FALSE(parts->alt);
    EXPECT_EQ(parts->key, U'\u00FC');
    EXPECT_FALSE(decodeHotkey("%\xC3"));
    EXPECT_FALSE(decodeHotkey(""));
}

} // namespace
} // namespace zk
