// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "X11TestSupport.h"
#include "interpreter/keys/SendTestSupport.h"
#include "interpreter/keys/ZKKeystrokeSender.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11GlobalHotkeys.h"
#include "platform/linux/x11/X11Keyboard.h"

#include <X11/XKBlib.h>
namespace {

using namespace zk;

TEST(WithoutADisplay, EveryCallFindsNothingAndFailsCleanly) {
    const std::string nowhere = ":4093"; // no server listens there
    X11DesktopWindows windows(nowhere);
    EXPECT_FALSE(windows.hasDisplay());
    EXPECT_EQ(windows.findByTitle("x"), 0u);
    EXPECT_EQ(windows.findByClass("x"), 0u);
    EXPECT_EQ(windows.findByClassAndCaption("TfrmSettings", "Zentrik4 Settings"), 0u);
    EXPECT_FALSE(windows.windowExists("TfrmMain", "Zentrik Task Service"));
    EXPECT_EQ(windows.findContaining("", ""), 0u);
    // 1 is just a nonzero handle; with no display it can name nothing.
    EXPECT_FALSE(windows.isVisible(1));
    EXPECT_FALSE(windows.bringToForeground(1));
    EXPECT_TRUE(windows.titledTopLevelWindows().empty());

    X11Keyboard keyboard(nowhere);
    EXPECT_FALSE(keyboard.hasDisplay());
    EXPECT_EQ(keyboard.vkKeyScan(U'a'), -1);
    EXPECT_FALSE(keyboard.typeCharacter(U'a'));
    EXPECT_FALSE(keyboard.anyModifierHeld());
    // A sender on a keyboard without a display must still run the step, and it returns 0.
    ZKKeystrokeSender sender(keyboard, popParameter);
    EXPECT_EQ(sender.RunSendStep(R"(0,"50",abc{TAB})", "No display", nullptr), 0);

    X11GlobalHotkeys hotkeys(nowhere);
    EXPECT_EQ(hotkeys.eventFd(), -1);
    EXPECT_FALSE(hotkeys.registerHotkeyText(0, "%^k"));
    EXPECT_FALSE(hotkeys.unregisterHotkey(0));
    // Called only to show that pumping events without a display returns quietly.
    hotkeys.processPendingEvents();
}

TEST(WithoutAWindowManager, WindowsAreFoundAndFocused) {
    // A private Xvfb server runs no window manager, so windows are mapped and stacked directly by
    // the server.
    PrivateXServer server;
    ASSERT_TRUE(server.started());
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    {
        X11DesktopWindows windows(server.name());
        TestWindow first(display, "Bare one", "ZkTest");
        TestWindow second(display, "Bare two", "ZkTest");
        // A child with no title or class, mapped before its parent, so it becomes viewable once
        // second is mapped.
        TestWindow inner(display, "", "", second.handle());
        inner.map();
        first.map();
        second.map();
        const auto one = static_cast<WindowHandle>(first.handle());
        const auto two = static_cast<WindowHandle>(second.handle());
        EXPECT_EQ(windows.findByTitle("bare one"), one);
        // With nothing to match, the deepest descendant of the topmost window comes first.
        EXPECT_EQ(windows.findContaining("", ""), static_cast<WindowHandle>(inner.handle()));
        // Both titles contain "bare"; second, mapped last, is on top and is returned, so top-level
        // windows are searched from the top of the stack down.
        EXPECT_EQ(windows.findContaining("bare", ""), two);
        EXPECT_TRUE(windows.isVisible(one));
        EXPECT_TRUE(windows.bringToForeground(one));
        EXPECT_TRUE(windows.bringToForeground(two));
        // With no window manager the unmap takes effect at once, so no wait is needed; the
        // unmapped window is neither visible nor can it be brought forward.
        first.unmap();
        EXPECT_FALSE(windows.isVisible(one));
        EXPECT_FALSE(windows.bringToForeground(one));
    }
    XCloseDisplay(display);
}

// A second layout group is active: the sender types through it, the keys that the user's
// layout puts elsewhere included.
TEST(SecondLayoutGroup, TextArrivesWholeThroughTheActiveGroup) {
    PrivateXServer server;
    ASSERT_TRUE(server.started());
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    XkbComponentNamesRec names{};
    std::string keycodes = "evdev+aliases(qwerty)", types = "complete", compat = "complete",
                symbols = "pc+us+de:2+inet(evdev)";
    // The names point into the local strings, which outlive the call that reads them.
    names.keycodes = keycodes.data();
    names.types = types.data();
    names.compat = compat.data();
    names.symbols = symbols.data();
    // The final True asks the server to load the described keyboard. The returned description is
    // freed at once, since only the server's new state matters.
    XkbDescPtr loaded =
        XkbGetKeyboardByName(display, XkbUseCoreKbd, &names, XkbGBN_AllComponentsMask,
                             XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask, True);
    ASSERT_NE(loaded, nullptr) << "the US and German layouts as groups 1 and 2";
    XkbFreeKeyboard(loaded, 0, True);
    // Locks group index 1, the German one, and syncs so the change is in effect before the
    // keyboard object starts.
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    {
        KeyRecorder recorder("Group recorder", server.name());
        ASSERT_TRUE(recorder.started());
        X11DesktopWindows windows(server.name());
        // The recorder's window is focused so the keystrokes below reach it.
        ASSERT_TRUE(windows.bringToForeground(static_cast<WindowHandle>(recorder.window())));
        X11Keyboard keyboard(server.name(), 1s);
        // On the German group z and y swap keys, ä and ö have keys of their own, and @ and
        // € sit on AltGr.
        EXPECT_EQ(keyboard.vkKeyScan(U'z'), 'Z');
        // 0x600 marks a character typed with Ctrl+Alt, which is how AltGr is reported here; € lies
        // on E.
        EXPECT_EQ(keyboard.vkKeyScan(U'€'), 0x600 | 'E');
        ZKKeystrokeSender sender(keyboard, popParameter);
        // The expected output shows the syntax: +(a) types a with Shift, {TAB 2} gives two tabs
        // and ~ gives Enter.
        sender.RunSendStep(R"(0,"0",yz äÖß @€ +(a)b {TAB 2}~)", "Group test", nullptr);
        const auto keys = recorder.collect();
        EXPECT_EQ(KeyRecorder::render(keys), "yz äÖß @€ Ab <TAB><TAB><ENTER>");
        // Every recorded event, modifier keys included, must carry group 1 in its state.
        for (const auto& key : keys)
            EXPECT_EQ(XkbGroupForCoreState(key.state), 1) << "typed in the active group";
    }
    XCloseDisplay(display);
}

} // namespace
