#include "settings/HotkeyText.h"

#include "platform/linux/x11/X11Keyboard.h"

#include <gtest/gtest.h>

namespace zk::settings {
namespace {

// The US layout as vkKeyScan reports it.
int usLayout(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c) | 0x100;
    if (c >= '0' && c <= '9')
        return static_cast<int>(c);
    switch (c) {
    case ' ':
        return ' ';
    case ';':
        return 0xBA;
    case '!':
        return '1' | 0x100;
    case 0xE9: // é: on a layout that has it
        return 0xDE;
    default:
        return -1;
    }
}

TEST(HotkeyText, UnderALayout) {
    const struct {
        const char* hotkey;
        const char* text;
    } cases[] = {
        {"%^k", "Ctrl+Alt+K"},
        {"&%f", "Shift+Ctrl+F"},
        {"^%&z", "Shift+Ctrl+Alt+Z"}, // always in the order Shift, Ctrl, Alt
        {"%1", "Ctrl+1"},
        {"^ ", "Alt+Space"},
        {"%;", "Ctrl+;"},
        {"%\xC3\xA9", "Ctrl+\xC3\xA9"}, // a key named by the character it types
        {"%!", ""},                     // needs Shift on the layout
        {"%K", ""},
        {"%~", ""}, // no key gives it
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hotkeyText(c.hotkey, usLayout), c.text) << c.hotkey;
}

TEST(HotkeyText, WithoutALayoutTheUsLayoutStandsIn) {
    EXPECT_EQ(hotkeyText("%^k", {}), "Ctrl+Alt+K");
    EXPECT_EQ(hotkeyText("%!", {}), "");
}

TEST(HotkeyText, UnderTheDisplaysLayout) {
    X11Keyboard keyboard;
    if (!keyboard.hasDisplay())
        GTEST_SKIP() << "no X display";
    const KeyScan scan = [&](char32_t c) { return keyboard.vkKeyScan(c); };
    EXPECT_EQ(hotkeyText("%^k", scan), "Ctrl+Alt+K");
    EXPECT_EQ(hotkeyText("&%f", scan), "Shift+Ctrl+F");
    EXPECT_EQ(hotkeyText("^5", scan), "Alt+5");
    EXPECT_EQ(hotkeyText("%!", scan), "");
}

} // namespace
} // namespace zk::settings
