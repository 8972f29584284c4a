/*
 * Runs work on one thread through a queue guarded by a mutex: call and post add items, and run,
 * runUntil and drain take them off in order. The lock is released while each item runs, so work
 * can queue more work. Once stop is called, the queue is emptied and call and post accept nothing
 * more.
 */
#include "interpreter/EventLoopInvoker.h"

#include <memory>

namespace zk {

bool EventLoopInvoker::call(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    if (stopped_)
        return false;
    // On the loop's own thread, while the loop runs, work runs at once. Queuing it and waiting
    // would deadlock, because that same thread is the one that must empty the queue.
    if (running_ && std::this_thread::get_id() == mainThread_) {
        lock.unlock();
        work();
        return true;
    }
    // The waiter may give up when the loop stops, so the finished mark lives
    // in shared state rather than on this stack.
    auto done = std::make_shared<bool>(false);
    queue_.push_back([this, done, work = std::move(work)] {
        work();
        std::lock_guard doneLock(mutex_);
        *done = true;
        wake_.notify_all();
    });
    wake_.notify_all();
    // Returns false when stop clears the queue before the item has run, since done is still false
    // then.
    wake_.wait(lock, [&] { return *done || stopped_; });
    return *done;
}

void EventLoopInvoker::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    queue_.push_back(std::move(work));
    wake_.notify_all();
}

// Expects the lock to be held and returns with it held again.
bool EventLoopInvoker::runOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty())
        return false;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
    return true;
}

void EventLoopInvoker::run() {
    std::unique_lock lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    running_ = true;
    while (!stopped_) {
        if (!runOne(lock))
            wake_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
    }
    running_ = false;
}

bool EventLoopInvoker::runUntil(const std::function<bool()>& until,
                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    running_ = true;
    while (!stopped_) {
        lock.unlock();
        const bool done = until();
        lock.lock();
        if (done || std::chrono::steady_clock::now() >= deadline)
            break;
        // Waiting at most 10 ms at a time lets until() be checked again even when no work arrives.
        if (!runOne(lock))
            wake_.wait_until(lock,
                             std::min(deadline, std::chrono::steady_clock::now() +
                                                    std::chrono::milliseconds(10)),
                             [&] { return stopped_ || !queue_.empty(); });
    }
    running_ = false;
    lock.unlock();
    // until is called once more without the lock, so the result reflects the moment of return,
    // also after stop.
    return until();
}

void EventLoopInvoker::drain() {
    std::unique_lock lock(mutex_);
    while (!stopped_ && runOne(lock)) {
    }
}

void EventLoopInvoker::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    queue_.clear();
    wake_.notify_all();
}

} // namespace zk
