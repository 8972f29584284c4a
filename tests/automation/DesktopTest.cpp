// The System object's window searches on the test display, against windows of a real X
// client.
// clang-format off
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format on

#include "AutomationTestSupport.h"
#include "automation/TZKSystem.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/x11/X11TestSupport.h"

using namespace zk;
using namespace zk::automation;
using zk::test::call;

namespace {

// The handle is the 32-bit integer result. A result of any other type gives asLong's -12345, which
// matches no window.
int32_t handleOf(const zk::test::CallResult& result) {
    return result.asLong();
}

TEST(SystemOnTheDesktop, FindsWindowsByTitleClassAndParts) {
    // A null name opens the display named by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display) << "needs the test display";
    ASSERT_TRUE(waitForWindowManager(display));
    X11DesktopWindows windows;
    AutomationServices services;
    services.windows = &windows;
    auto system = om::Ref<om::IDispatch>::adopt(TZKSystem::create(services));
    {
        TestWindow parent(display, "Zkole Invoice Editor 2024", "ZkoleFrame");
        parent.map();
        TestWindow child(display, "Zkole invoice grid", "ZkoleGrid", parent.handle());
        child.map();
        // Waits until both windows are mapped, so the searches see them.
        ASSERT_TRUE(waitForMapState(display, parent.handle(), true));
        ASSERT_TRUE(waitForMapState(display, child.handle(), true));
        // The handles are cut to 32 bits to compare with the integers the automation object
        // returns.
        const auto parentHandle = static_cast<int32_t>(parent.handle());
        const auto childHandle = static_cast<int32_t>(child.handle());

        // The title part matches regardless of case: "INVOICE EDITOR 20" finds "Zkole Invoice
        // Editor 2024".
        EXPECT_EQ(handleOf(call(system, "FindWindowContaining", {"INVOICE EDITOR 20", ""})),
                  parentHandle);
        EXPECT_EQ(handleOf(call(system, "FindWindowContaining", {"zkole invoice", ""})),
                  childHandle)
            << "a matching child comes before its parent";
        // The class part matches the same way, so "frame" finds the class ZkoleFrame.
        EXPECT_EQ(handleOf(call(system, "FindWindowContaining", {"Invoice", "frame"})),
                  parentHandle);
        // No window matches, so the result is 0.
        EXPECT_EQ(handleOf(call(system, "FindWindowContaining", {"Invoice", "NoSuchClass"})), 0);
        // An empty title and an empty class constrain nothing, so some window is found.
        EXPECT_NE(handleOf(call(system, "FindWindowContaining", {"", ""})), 0);

        EXPECT_EQ(handleOf(call(system, "FindWindowByTitle", {"Zkole Invoice Editor 2024"})),
                  parentHandle);
        EXPECT_EQ(handleOf(call(system, "FindWindowByTitle", {"Zkole Invoice Editor"})), 0)
            << "the whole caption or nothing";
        // The class search finds the parent by its full class name.
        EXPECT_EQ(handleOf(call(system, "FindWindowByClass", {"ZkoleFrame"})), parentHandle);
    }
    XCloseDisplay(display);
}

} // namespace
