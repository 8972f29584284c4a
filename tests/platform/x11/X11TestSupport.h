#pragma once

// Real X clients and servers for the desktop tests.

#include <X11/Xlib.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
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
    // Ends the program; its output stays readable to the end.
    void terminate();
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

// The recording client (key_recorder.cpp) with its window mapped. Its output is read all the
// time, so that a long run of typing never stalls it on a full pipe.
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
    std::optional<std::string> nextLine(std::chrono::milliseconds timeout);

    std::optional<ChildProcess> process_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool ended_ = false;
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
