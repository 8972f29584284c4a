// FOCUS, WAIT and SEND against real windows on the test display.
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include "RunFixture.h"
// clang-format on

#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "platform/x11/X11TestSupport.h"

namespace zk::testing {
namespace {

class DesktopStepsTest : public RunFixture {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so it has to
        // check display before closing it.
        ASSERT_NE(display, nullptr) << "these tests need DISPLAY (scripts/test-env)";
        services.desktop = &windows;
        services.keyboard = &keyboard;
        // Listing the settings window makes the run send its status messages to macros. Without it
        // Sent() stays empty, and run() would return "".
        macros.windows = {"TfrmSettings|Zentrik4 Settings"};
    }
    void TearDown() override {
        if (display)
            XCloseDisplay(display);
    }
    // How the run ended, from its last status message (a follow-on task may
    // report after it).
    std::string run(const std::vector<std::string>& steps) {
        runToEnd(addTask("Desktop", steps));
        const std::vector<std::string> sent = macros.Sent();
        // Searches from the newest message backwards for a status line of the Desktop task,
        // skipping messages that a follow-on task sent later. Everything after the first ") " is
        // returned, such as "Task ended: Desktop".
        const auto last = std::find_if(sent.rbegin(), sent.rend(), [](const std::string& m) {
            return m.ends_with(": Desktop") && m.find(") Task ") != std::string::npos;
        });
        return last == sent.rend() ? "" : last->substr(last->find(") ") + 2);
    }
    std::string title(const char* what) {
        // The process id keeps titles apart, so test processes sharing the display never find each
        // other's windows.
        return std::string(what) + " " + std::to_string(::getpid());
    }

    Display* display = XOpenDisplay(nullptr);
    X11DesktopWindows windows{{}, std::chrono::seconds(10)};
    X11Keyboard keyboard{{}, std::chrono::seconds(1)};
};

TEST_F(DesktopStepsTest, FocusBringsTheTitledWindowForward) {
    TestWindow first(display, title("First"), "ZkTest");
    TestWindow second(display, title("Second"), "ZkTest");
    first.map();
    second.map();
    // Both windows must be mapped before FOCUS runs, or it could look for a window the server has
    // not shown yet.
    ASSERT_TRUE(waitForMapState(display, first.handle(), true));
    ASSERT_TRUE(waitForMapState(display, second.handle(), true));
    EXPECT_EQ(run({"FOCUS: " + title("First")}), "Task ended: Desktop");
    EXPECT_EQ(run({"FOCUS: " + title("Nowhere")}), "Task FAILED: Desktop");
}

TEST_F(DesktopStepsTest, WaitFindsTheWindowOrActsAsTold) {
    const std::string name = title("Awaited");
    auto wait = [&](int action, const std::string& task = "") {
        return "WAIT: \"" + name + "\",2,0,1," + std::to_string(action) + ",\"" + task + "\"";
    };
    // With no window of that title, action 1 fails the task. Action 2 goes on to the next step.
    // Action 0 starts the named task and stops this one, so its 5-second pause is never logged.
    EXPECT_EQ(run({wait(1)}), "Task FAILED: Desktop");
    EXPECT_EQ(run({wait(2), "PAUSE: 0 seconds"}), "Task ended: Desktop");

    // Fallback has to be in the list before a WAIT step can name it.
    addTask("Fallback", {"PAUSE: 0 seconds"});
    EXPECT_EQ(run({wait(0, "Fallback"), "PAUSE: 5 seconds"}),
              "Task stopped programatically: Desktop");
    EXPECT_EQ(log.Count("Fallback::Task Started"), 1);
    EXPECT_EQ(log.Count("Desktop::PAUSE: 5 seconds"), 0);

    TestWindow window(display, name, "ZkTest");
    window.map();
    ASSERT_TRUE(waitForMapState(display, window.handle(), true));
    EXPECT_EQ(run({wait(1)}), "Task ended: Desktop");
}

TEST_F(DesktopStepsTest, SendTypesIntoTheFocusedWindow) {
    KeyRecorder recorder(title("Recorder"));
    ASSERT_TRUE(recorder.started());
    EXPECT_EQ(run({"FOCUS: " + title("Recorder"), "SEND: 0,\"0\",Hi{TAB 2}~"}),
              "Task ended: Desktop");
    // In SEND text, {TAB 2} presses Tab twice and ~ presses Enter, as the recorder's rendering
    // shows.
    EXPECT_EQ(KeyRecorder::render(recorder.collect()), "Hi<TAB><TAB><ENTER>");

    // A malformed first field logs "Invalid syntax" at failure level, yet the task still ends
    // normally.
    EXPECT_EQ(run({"SEND: x,\"0\",a"}), "Task ended: Desktop");
    EXPECT_TRUE(log.Has("Invalid syntax: SEND: ", kLogFailure));
}

// The window's WM_STATE (1 normal, 3 iconic), or 0 without one.
long wmState(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom wmStateAtom = XInternAtom(display, "WM_STATE", False);
    long state = 0;
    // One 32-bit item of type WM_STATE is requested. Xlib hands format-32 data back as longs,
    // which is why it is read as a long. data is freed whenever Xlib allocated it, match or not.
    if (XGetWindowProperty(display, window, wmStateAtom, 0, 1, False, wmStateAtom, &type, &format,
                           &items, &remaining, &data) == Success &&
        data && items == 1)
        state = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return state;
}

TEST_F(DesktopStepsTest, StartGivesTheFirstWindowItsState) {
    services.processes = &processes;
    const std::string name = title("Started minimized");
    run({"START: \"xterm\",\"-title '" + name + "' -e sleep 60\",2,\"\""});
    WindowHandle window = 0;
    bool iconic = false;
    // Polls up to 300 times at 50 ms, about 15 seconds, until xterm's window exists and is iconic
    // (state 3), the state START's third argument 2 should give it.
    for (int i = 0; i < 300 && !iconic; ++i) {
        window = windows.findByTitle(name);
        iconic = window && wmState(display, window) == 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The xterm is found by its unique title and killed before the expectation, so a failed check
    // leaves no window running.
    std::system(("pkill -f '" + name + "'").c_str());
    EXPECT_TRUE(iconic) << "window " << window;
}

} // namespace
} // namespace zk::testing
