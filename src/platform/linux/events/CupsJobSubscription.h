#pragma once
// Asks the local print server to announce its print jobs on the system bus:
// a subscription to the job events with the "dbus://" recipient, whose
// notifier emits them as org.cups.cupsd.Notifier signals. The subscription
// has a lease that a thread of its own renews; it is cancelled at the end.
// Without a print server nothing happens and the thread tries again at the
// next renewal, so a server started later is still found.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zk {

class CupsJobSubscription {
public:
    explicit CupsJobSubscription(std::chrono::seconds lease = std::chrono::hours(1));
    ~CupsJobSubscription();
    CupsJobSubscription(const CupsJobSubscription&) = delete;
    CupsJobSubscription& operator=(const CupsJobSubscription&) = delete;

private:
    void run();
    // One request; each is bounded, so the end never waits for long.
    int create();
    bool renew(int id);
    void cancel(int id);

    std::chrono::seconds lease_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int cancelConnect_ = 0;
    std::thread thread_;
};

} // namespace zk
