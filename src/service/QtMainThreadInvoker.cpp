/*
 * Queues jobs under a mutex and has the Qt event loop run them on the object's own thread. call
 * blocks the caller on a condition variable until its job has run or stop was called, while post
 * returns at once.
 */
#include "service/QtMainThreadInvoker.h"

#include <QThread>

namespace zk {

QtMainThreadInvoker::QtMainThreadInvoker() = default;

bool QtMainThreadInvoker::enqueue(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return false;
        queue_.push_back(job);
    }
    // One queued drain is requested per job; a drain empties the whole queue, so later ones may
    // find it empty.
    QMetaObject::invokeMethod(
        this, [this] { drain(); }, Qt::QueuedConnection);
    return true;
}

bool QtMainThreadInvoker::call(std::function<void()> work) {
    // On the owning thread the work runs inline, since waiting here would block the loop that must
    // run it.
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    if (!enqueue(job))
        return false;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job->done || stopped_; });
    // False when stop cleared the job before it ran.
    return job->ran;
}

void QtMainThreadInvoker::post(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    enqueue(job);
}

void QtMainThreadInvoker::drain() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job->work();
        std::lock_guard lock(mutex_);
        job->ran = true;
        job->done = true;
        finished_.notify_all();
    }
}

void QtMainThreadInvoker::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    queue_.clear();
    finished_.notify_all();
}

} // namespace zk
