// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/linux/x11/X11GlobalHotkeys.h"

#include "X11TestSupport.h"
#include "platform/linux/x11/X11Keyboard.h"

#include <poll.h>
#include <vector>

namespace {

using namespace zk;

// Pumps the hotkeys' events as the launcher's main loop would, until a press arrives.
std::vector<int> pressesWithin(X11GlobalHotkeys& hotkeys, std::chrono::milliseconds timeout) {
    // Every press is collected by the callback. Each round waits up to 50 ms for the event
    // descriptor, then drains pending events, and the loop ends at the first round that yields
    // presses or at the deadline.
    std::vector<int> pressed;
    hotkeys.setPressedCallback([&](int id) { pressed.push_back(id); });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pressed.empty() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{hotkeys.eventFd(), POLLIN, 0};
        // The result of poll is ignored: on a timeout the drain below simply finds nothing, and
        // the deadline is checked again.
        poll(&p, 1, 50);
        hotkeys.processPendingEvents();
    }
    return pressed;
}

// Presses the keys in the given order and releases them in reverse, the way modifiers are held
// around the last key.
void pressCombination(Keyboard& keyboard, const std::vector<int>& keys) {
    for (int vk : keys)
        keyboard.keyDown(vk);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        keyboard.keyUp(*it);
}

TEST(X11GlobalHotkeys, APressReachesTheCallbackAlsoWithCapsLockOn) {
    X11GlobalHotkeys hotkeys;
    X11Keyboard keyboard;
    ASSERT_TRUE(hotkeys.hasDisplay());
    ASSERT_NE(hotkeys.eventFd(), -1);
    // In the text form, modifier signs come before the key; this text is met by Control+Menu+K and
    // reports id 3.
    ASSERT_TRUE(hotkeys.registerHotkeyText(3, "%^k"));
    pressCombination(keyboard, {VirtualKey::Control, VirtualKey::Menu, 'K'});
    EXPECT_EQ(pressesWithin(hotkeys, 5s), std::vector<int>{3});

    // Toggling Caps Lock on before the same combination checks that the hotkey still fires with
    // the lock state set; the second toggle below turns it back off for the later steps.
    pressCombination(keyboard, {VirtualKey::Capital});
    pressCombination(keyboard, {VirtualKey::Control, VirtualKey::Menu, 'K'});
    EXPECT_EQ(pressesWithin(hotkeys, 5s), std::vector<int>{3});
    pressCombination(keyboard, {VirtualKey::Capital});

    pressCombination(keyboard, {VirtualKey::Control, 'K'});
    // A short wait is enough for a negative: without Menu the press must not match.
    EXPECT_TRUE(pressesWithin(hotkeys, 300ms).empty()) << "Ctrl+K is not Ctrl+Alt+K";
}

TEST(X11GlobalHotkeys, ACombinationTakenIsRefused) {
    X11GlobalHotkeys first;
    X11GlobalHotkeys other;
    ASSERT_TRUE(first.registerHotkeyText(0, "&%q"));
    // The same signs in another order are the same combination, so a second id in the same object
    // is refused.
    EXPECT_FALSE(first.registerHotkeyText(1, "%&q")) << "same combination, other id";
    // A second instance acts as another client; the combination already held elsewhere is refused.
    EXPECT_FALSE(other.registerHotkeyText(0, "&%q")) << "held by another program";
    EXPECT_TRUE(other.registerHotkeyText(0, "&%w"));
    EXPECT_TRUE(first.unregisterHotkey(0));
    // An id can be unregistered only once; the second call finds nothing to release.
    EXPECT_FALSE(first.unregisterHotkey(0));
    // Once released by the first instance, the combination can be taken by the other one.
    EXPECT_TRUE(other.registerHotkeyText(1, "&%q")) << "free again once unregistered";
}

TEST(X11GlobalHotkeys, VirtualKeyFormAndMovingAnId) {
    X11GlobalHotkeys hotkeys;
    X11Keyboard keyboard;
    // (Ctrl+Alt+F12 itself never reaches a client here: the server switches consoles on it.)
    ASSERT_TRUE(hotkeys.registerHotkey(9999, HotkeyModifier::Control | HotkeyModifier::Shift,
                                       VirtualKey::F12));
    pressCombination(keyboard, {VirtualKey::Control, VirtualKey::Shift, VirtualKey::F12});
    EXPECT_EQ(pressesWithin(hotkeys, 5s), std::vector<int>{9999});

    // Registering id 9999 again with new text replaces its old combination, so Ctrl+Shift+F12 must
    // stop firing.
    ASSERT_TRUE(hotkeys.registerHotkeyText(9999, "^j"));
    pressCombination(keyboard, {VirtualKey::Control, VirtualKey::Shift, VirtualKey::F12});
    EXPECT_TRUE(pressesWithin(hotkeys, 300ms).empty()) << "the old combination was given up";
    // The text "^j" is met by Menu+J.
    pressCombination(keyboard, {VirtualKey::Menu, 'J'});
    EXPECT_EQ(pressesWithin(hotkeys, 5s), std::vector<int>{9999});
}

} // namespace
