#pragma once

// Real X clients and servers for the desktop tests.

#include <X11/Xlib.h>
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace std::chrono_literals;

// A program run for a test, its standard output readable line by line; ended with the test.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Waits for the program to end by itself; its exit status, or -1 on timeout.
    int wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// An Xvfb of the test's own, for what must not disturb the shared display (no window
// manager, another keyboard layout).
class PrivateXServer {
public:
    PrivateXServer();
    const std::string& name() const { return name_; }
    bool started() const { return !name_.empty(); }

private:
    std::optional<ChildProcess> server_;
    std::string name_;
};

struct RecordedKey {
    bool press = false;
    unsigned keycode = 0;
    unsigned state = 0;
    unsigned long keysym = 0;
};

// The recording client (key_recorder.c) with its window mapped.
class KeyRecorder {
public:
    explicit KeyRecorder(const std::string& title, const std::string& displayName = {});
    ~KeyRecorder();
    bool started() const { return window_ != 0; }
    unsigned long window() const { return window_; }

    // Every key event that reached the window since the last call.
    std::vector<RecordedKey> collect(std::chrono::milliseconds timeout = 20s);
    // Presses as a window would show them: "C-" for Ctrl, "A-" for Alt, "<TAB>" for keys
    // without text, the character otherwise; modifier keys themselves show nothing.
    static std::string render(const std::vector<RecordedKey>& keys);

private:
    std::optional<ChildProcess> process_;
    Display* display_ = nullptr;
    unsigned long window_ = 0;
    long serial_ = 0;
};

// A top-level window (or child window) made by the test on its own connection.
class TestWindow {
public:
    TestWindow(Display* display, const std::string& title, const std::string& className,
               Window parent = 0);
    ~TestWindow();
    Window handle() const { return window_; }
    void map();
    void unmap();
    void iconify();
    void destroy();

private:
    Display* display_;
    Window window_ = 0;
};

// Waits until a window manager is at work (openbox starts beside the tests).
bool waitForWindowManager(Display* display, std::chrono::milliseconds timeout = 20s);
// Waits until the window is viewable (or is not, with viewable false). Generous: a window
// manager can be busy for seconds re-grabbing its keys after many keyboard-mapping changes.
bool waitForMapState(Display* display, Window window, bool viewable,
                     std::chrono::milliseconds timeout = 20s);
