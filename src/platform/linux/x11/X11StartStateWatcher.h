#pragma once
// Gives a started program's first window the state its START step asked for.
// X11 has no way to pass a window state to a program, so a thread of its own
// watches the top-level windows for one whose _NET_WM_PID is the program's
// and then maximizes (EWMH _NET_WM_STATE), iconifies or withdraws it. The
// thread ends when nothing is awaited any more.

#include "platform/DesktopWindows.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk {

class X11StartStateWatcher {
public:
    explicit X11StartStateWatcher(std::string displayName);
    ~X11StartStateWatcher();

    void await(int processId, WindowState state, std::chrono::milliseconds within);

private:
    struct Awaited {
        int processId;
        WindowState state;
        std::chrono::steady_clock::time_point deadline;
    };
    void watch();

    std::string displayName_;
    std::mutex mutex_;
    std::condition_variable stopping_;
    std::vector<Awaited> awaited_;
    bool stop_ = false;
    bool watching_ = false;
    std::thread thread_;
};

} // namespace zk
