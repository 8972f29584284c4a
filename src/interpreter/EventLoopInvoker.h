#pragma once
// A plain main loop for programs without Qt (zkctl) and for tests: the
// thread that calls Run becomes the main thread and runs posted work in
// order until Stop.

#include "platform/MainThreadInvoker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zk {

class EventLoopInvoker final : public MainThreadInvoker {
public:
    bool call(std::function<void()> work) override;
    void post(std::function<void()> work) override;

    // Runs work until Stop is called. The calling thread is the main thread.
    void run();
    // Runs work until until() holds or the deadline passes; returns until().
    bool runUntil(const std::function<bool()>& until, std::chrono::milliseconds timeout);
    // Runs the work queued so far, on the calling thread.
    void drain();
    // Ends Run; later Calls return false and posted work is dropped.
    void stop();

private:
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::thread::id mainThread_;
    bool running_ = false;
    bool stopped_ = false;
};

} // namespace zk
