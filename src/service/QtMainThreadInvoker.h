#pragma once
// The main-thread invoker on the Qt event loop: work from interpreter
// threads runs on the GUI thread in the order it arrived. Once stopped (the
// launcher is ending), waiting callers are released with false and new work
// is refused, so no interpreter thread can wait for a loop that is gone.

#include "platform/MainThreadInvoker.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace zk {

class QtMainThreadInvoker final : public QObject, public MainThreadInvoker {
public:
    // Lives on the thread that creates it: the main thread.
    QtMainThreadInvoker();

    bool call(std::function<void()> work) override;
    void post(std::function<void()> work) override;
    void stop();

private:
    struct Job {
        std::function<void()> work;
        bool done = false;
        bool ran = false;
    };
    bool enqueue(const std::shared_ptr<Job>& job);
    void drain();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopped_ = false;
};

} // namespace zk
