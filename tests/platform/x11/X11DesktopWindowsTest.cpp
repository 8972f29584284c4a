// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/linux/x11/X11DesktopWindows.h"

#include "X11TestSupport.h"

#include <algorithm>
#include <future>
#include <thread>

namespace {

using namespace zk;

// Windows that the test makes on its own connection, under the shared window manager.
class DesktopWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "these tests need DISPLAY (scripts/test-env)";
        ASSERT_TRUE(waitForWindowManager(display));
    }
    void TearDown() override {
        if (display)
            XCloseDisplay(display);
    }

    // Maps the window and waits until the window manager has framed and shown it.
    void show(TestWindow& window) {
        window.map();
        ASSERT_TRUE(waitForMapState(display, window.handle(), true));
    }

    Display* display = nullptr;
    // A member, so each test gets a fresh finder next to its fresh connection; the ten-second
    // timeout is its second constructor argument.
    X11DesktopWindows windows{{}, 10s}; // patient: the window manager may be busy
};

// Title matching is whole-title but ignores case, non-ASCII letters included: "Überblick" and
// "überblick" must both match, while the prefix "Quarterly Report" returns 0, the handle that
// means no window.
TEST_F(DesktopWindowsTest, FindsByWholeTitleIgnoringCase) {
    TestWindow w(display, "Quarterly Report – Überblick", "ZkEditor");
    show(w);
    // Xlib Window ids are compared as WindowHandle values through a cast; 0 stands for "not found"
    // in every lookup below.
    const auto handle = static_cast<WindowHandle>(w.handle());
    EXPECT_EQ(windows.findByTitle("Quarterly Report – Überblick"), handle);
    EXPECT_EQ(windows.findByTitle("QUARTERLY report – überblick"), handle);
    EXPECT_EQ(windows.findByTitle("Quarterly Report"), 0u) << "a part of the title is not it";
    // Class lookup ignores case as well: "zkeditor" finds the class "ZkEditor".
    EXPECT_EQ(windows.findByClass("zkeditor"), handle);
    EXPECT_EQ(windows.findByClassAndCaption("ZkEditor", "Quarterly Report – Überblick"), handle);
    // Class and caption must both agree: the right caption under another class gives 0.
    EXPECT_EQ(windows.findByClassAndCaption("Other", "Quarterly Report – Überblick"), 0u);
}

TEST_F(DesktopWindowsTest, FindsHiddenWindowsAndTellsTheirVisibility) {
    // The launcher's main window is never shown and is found all the same.
    TestWindow hidden(display, "Zentrik Task Service", "TfrmMain");
    // The window is never mapped, yet the lookup still returns it, so finding does not depend on
    // the map state.
    EXPECT_EQ(windows.findByClassAndCaption("TfrmMain", "Zentrik Task Service"),
              static_cast<WindowHandle>(hidden.handle()));
    // windowExists is reached through the WindowFinder base, so this binding also checks that
    // X11DesktopWindows can stand in for it.
    WindowFinder& finder = windows;
    EXPECT_TRUE(finder.windowExists("TfrmMain", "Zentrik Task Service"));
    EXPECT_FALSE(finder.windowExists("TfrmSettings", "Zentrik4 Settings"));
    EXPECT_FALSE(windows.isVisible(static_cast<WindowHandle>(hidden.handle())));

    TestWindow shown(display, "Visibility check", "ZkTest");
    show(shown);
    const auto handle = static_cast<WindowHandle>(shown.handle());
    EXPECT_TRUE(windows.isVisible(handle));
    // Iconifying moves the map state away from IsViewable, yet isVisible must still say true, so
    // it has to judge by more than the X map state. The window also stays findable.
    shown.iconify();
    ASSERT_TRUE(waitForMapState(display, shown.handle(), false));
    EXPECT_TRUE(windows.isVisible(handle)) << "a minimised window counts as visible";
    EXPECT_EQ(windows.findByTitle("Visibility check"), handle);
    shown.map();
    ASSERT_TRUE(waitForMapState(display, shown.handle(), true));
    shown.unmap();
    ASSERT_TRUE(waitForMapState(display, shown.handle(), false));
    // After the unmap and its synthetic UnmapNotify, the pause gives the window manager time to
    // withdraw the window. A withdrawn window is not visible but is still found by title.
    std::this_thread::sleep_for(200ms); // the window manager withdraws it
    EXPECT_FALSE(windows.isVisible(handle));
    EXPECT_EQ(windows.findByTitle("Visibility check"), handle) << "hidden, still there";
    shown.destroy();
    // Once the window is destroyed, lookup gives 0 and visibility false, so a stale handle never
    // counts as a window.
    EXPECT_EQ(windows.findByTitle("Visibility check"), 0u);
    EXPECT_FALSE(windows.isVisible(handle));
}

TEST_F(DesktopWindowsTest, FindContainingSearchesDepthFirstChildrenBeforeParents) {
    TestWindow parent(display, "Invoice Editor 2024", "ZkInvoiceFrame");
    // The child is created inside the parent and mapped before the parent is shown, so it becomes
    // viewable together with its parent.
    TestWindow child(display, "Invoice lines", "ZkInvoiceGrid", parent.handle());
    child.map();
    show(parent);
    const auto parentHandle = static_cast<WindowHandle>(parent.handle());
    const auto childHandle = static_cast<WindowHandle>(child.handle());
    // The first argument matches part of the title, the second part of the class, both ignoring
    // case; an empty part matches anything. "EDITOR 20" occurs only in the parent's title.
    EXPECT_EQ(windows.findContaining("EDITOR 20", ""), parentHandle);
    // "invoice" occurs in both titles; the child wins because children are searched before their
    // parent.
    EXPECT_EQ(windows.findContaining("invoice", ""), childHandle) << "the child matches first";
    EXPECT_EQ(windows.findContaining("", "invoicegrid"), childHandle);
    // Both parts must hold for the same window. The child's class "ZkInvoiceGrid" lacks "Frame",
    // so the search goes on to the parent.
    EXPECT_EQ(windows.findContaining("Invoice", "Frame"), parentHandle);
    EXPECT_EQ(windows.findContaining("Invoice", "NoSuchClass"), 0u);
}

TEST_F(DesktopWindowsTest, BringsWindowsForwardAndSaysWhenItCannot) {
    TestWindow first(display, "Foreground one", "ZkTest");
    TestWindow second(display, "Foreground two", "ZkTest");
    show(first);
    show(second);
    const auto one = static_cast<WindowHandle>(first.handle());
    const auto two = static_cast<WindowHandle>(second.handle());
    // Switching back and forth checks that each call succeeds, not only a call for a window that
    // is already on top.
    EXPECT_TRUE(windows.bringToForeground(one));
    EXPECT_TRUE(windows.bringToForeground(two));
    EXPECT_TRUE(windows.bringToForeground(one));

    first.iconify();
    ASSERT_TRUE(waitForMapState(display, first.handle(), false));
    // An iconified window counts as one that can be brought forward, because the call restores it.
    EXPECT_TRUE(windows.bringToForeground(one)) << "a minimised window is restored";

    TestWindow hidden(display, "Foreground hidden", "ZkTest");
    // Three refusals: a window that was never mapped, the handle 0, and a destroyed window.
    EXPECT_FALSE(windows.bringToForeground(static_cast<WindowHandle>(hidden.handle())));
    EXPECT_FALSE(windows.bringToForeground(0));
    second.destroy();
    EXPECT_FALSE(windows.bringToForeground(two)) << "a window that has gone";
}

TEST_F(DesktopWindowsTest, ListsTitledTopLevelWindowsWithTheirVisibility) {
    TestWindow shown(display, "Listed and shown", "ZkTest");
    TestWindow hidden(display, "Listed but hidden", "ZkTest");
    TestWindow untitled(display, "", "ZkTest");
    TestWindow longTitle(display, std::string(300, 'x'), "ZkTest");
    show(shown);
    show(untitled);
    // Only top-level windows with a non-empty title are listed, mapped or not, each with its own
    // visibility flag.
    const auto list = windows.titledTopLevelWindows();
    auto find = [&](Window w) {
        return std::find_if(list.begin(), list.end(), [&](const TitledWindow& t) {
            return t.handle == static_cast<WindowHandle>(w);
        });
    };
    ASSERT_NE(find(shown.handle()), list.end());
    EXPECT_EQ(find(shown.handle())->title, "Listed and shown");
    EXPECT_TRUE(find(shown.handle())->visible);
    ASSERT_NE(find(hidden.handle()), list.end());
    EXPECT_FALSE(find(hidden.handle())->visible);
    // The untitled window is left out even though it is shown.
    EXPECT_EQ(find(untitled.handle()), list.end());
    ASSERT_NE(find(longTitle.handle()), list.end());
    // The 300-character title comes back cut to 255 characters.
    EXPECT_EQ(find(longTitle.handle())->title, std::string(255, 'x'));
}

TEST_F(DesktopWindowsTest, AWindowThatAppearsLaterIsFound) {
    std::promise<void> seen;
    // A second thread on its own connection creates the window after 300 ms and holds it until the
    // promise is set (20 s at most), so the test decides when the window goes away.
    std::thread opener([&seen] {
        std::this_thread::sleep_for(300ms);
        Display* other = XOpenDisplay(nullptr);
        {
            TestWindow late(other, "Appears later", "ZkTest");
            late.map();
            seen.get_future().wait_for(20s);
        }
        XCloseDisplay(other);
    });
    // The opener is still sleeping at this point, so nothing by that title exists yet.
    EXPECT_EQ(windows.findByTitle("Appears later"), 0u);
    WindowHandle found = 0;
    // Polls every 20 ms, 1000 times at most (about 20 s), until the title is found and the window
    // is also visible; a window that is found but not yet shown keeps the loop going.
    for (int i = 0; i < 1000 && !(found && windows.isVisible(found)); ++i) {
        std::this_thread::sleep_for(20ms);
        found = windows.findByTitle("Appears later");
    }
    EXPECT_NE(found, 0u);
    EXPECT_TRUE(windows.isVisible(found));
    // Releasing the opener destroys the window and closes its connection; the join makes sure both
    // have happened before the final check expects the window gone.
    seen.set_value();
    opener.join();
    EXPECT_EQ(windows.findByTitle("Appears later"), 0u);
}

} // namespace
