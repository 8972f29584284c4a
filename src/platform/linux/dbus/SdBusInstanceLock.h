#pragma once
// The single-instance lock as a name owned on the session bus: the lock named
// N is the bus name "org.pellor.mutex.N". It is one per session bus whatever
// the process's environment says about folders, and the bus frees it when
// the holding process ends, however it ends.

#include "platform/SingleInstanceLock.h"

struct sd_bus;

namespace zk {

class SdBusInstanceLock final : public SingleInstanceLock {
public:
    SdBusInstanceLock() = default;
    ~SdBusInstanceLock() override;
    SdBusInstanceLock(const SdBusInstanceLock&) = delete;
    SdBusInstanceLock& operator=(const SdBusInstanceLock&) = delete;

    // False when another connection owns the name, or when no session bus can
    // be reached (heldElsewhere() tells the two apart).
    bool acquire(const std::string& name) override;
    void release() override;
    // After a failed acquire: true when another process holds the lock,
    // false when the bus could not be asked.
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    sd_bus* bus_ = nullptr;
    bool heldElsewhere_ = false;
};

} // namespace zk
