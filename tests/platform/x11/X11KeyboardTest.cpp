// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/linux/x11/X11Keyboard.h"

#include "X11TestSupport.h"

#include <X11/keysym.h>
#include <thread>

namespace {

using namespace zk;

// One row of the table: a character and the result vkKeyScan must give for it.
struct ScanCase {
    char32_t character;
    int expected;
};

TEST(X11Keyboard, VkKeyScanOnTheUsLayout) {
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.hasDisplay());
    // The low byte holds the virtual key and the byte above it the shift state, for example 0x100
    // | '7' for '&', which needs Shift. -1 means the US layout has no key for the character, as
    // for é and €.
    const ScanCase cases[] = {
        {U'a', 'A'},   {U'A', 0x100 | 'A'}, {U'7', '7'},   {U'&', 0x100 | '7'}, {U'!', 0x100 | '1'},
        {U',', 0xBC},  {U'"', 0x1DE},       {U'{', 0x1DB}, {U' ', 0x20},        {U'\t', 0x09},
        {U'\r', 0x0D}, {U'é', -1},          {U'€', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard.vkKeyScan(c.character), c.expected)
            << "character " << static_cast<unsigned>(c.character);
}

TEST(X11Keyboard, KeyStateFollowsKeysPressedThroughTheKeyboard) {
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.hasDisplay());
    // Bit 0x8000 of keyState is the "held" flag; it follows keyDown and keyUp sent through this
    // same keyboard.
    EXPECT_EQ(keyboard.keyState(VirtualKey::Shift) & 0x8000, 0);
    EXPECT_FALSE(keyboard.anyModifierHeld());
    keyboard.keyDown(VirtualKey::Shift);
    EXPECT_NE(keyboard.keyState(VirtualKey::Shift) & 0x8000, 0);
    EXPECT_TRUE(keyboard.anyModifierHeld());
    keyboard.keyUp(VirtualKey::Shift);
    EXPECT_EQ(keyboard.keyState(VirtualKey::Shift) & 0x8000, 0);
    EXPECT_FALSE(keyboard.anyModifierHeld());
}

TEST(X11Keyboard, CapsLockReportsItsToggleBit) {
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.hasDisplay());
    // Bit 0 is the toggle. Comparing against the starting value lets the test pass whether Caps
    // Lock starts on or off, and two full presses leave it as it was found.
    const auto before = keyboard.keyState(VirtualKey::Capital) & 1;
    keyboard.keyDown(VirtualKey::Capital);
    keyboard.keyUp(VirtualKey::Capital);
    EXPECT_NE(keyboard.keyState(VirtualKey::Capital) & 1, before);
    keyboard.keyDown(VirtualKey::Capital);
    keyboard.keyUp(VirtualKey::Capital);
    EXPECT_EQ(keyboard.keyState(VirtualKey::Capital) & 1, before);
}

// Asks the server itself: a client's own copy of the mapping is only renewed by its events.
bool serverMapsKeysym(Display* display, KeySym wanted) {
    int min = 0, max = 0, perKey = 0;
    XDisplayKeycodes(display, &min, &max);
    // Fetches the mapping for the whole keycode range, perKey keysyms per keycode, and scans every
    // entry.
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perKey);
    bool found = false;
    for (int i = 0; syms && i < (max - min + 1) * perKey; ++i)
        found |= syms[i] == wanted;
    if (syms)
        XFree(syms);
    return found;
}

TEST(X11Keyboard, SpareKeysAreGivenBackOnceTheKeyboardIsIdle) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    {
        KeyRecorder recorder("Zentrik spare key check");
        // 200 ms is the idle time after which spare keys are given back.
        X11Keyboard keyboard({}, 200ms);
        ASSERT_TRUE(keyboard.hasDisplay());
        keyboard.beginTyping();
        // ŧ has no key on the US layout, so typing it must map it onto a spare keycode; the
        // recorder gives the keystrokes a window to land in.
        EXPECT_TRUE(keyboard.typeCharacter(U'ŧ'));
        keyboard.endTyping();
        EXPECT_TRUE(serverMapsKeysym(display, XK_tslash)) << "mapped while in use";
        // Three times the idle time, long enough for the spare mapping to have been removed.
        std::this_thread::sleep_for(600ms);
        EXPECT_FALSE(serverMapsKeysym(display, XK_tslash)) << "still mapped when idle";
    }
    XCloseDisplay(display);
}

} // namespace
