#pragma once
// "Now" behind an interface, so that schedules can be computed and tested at
// any moment.

#include "taskmodel/DateTime.h"

namespace zk {

class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time.
    virtual DateTime now() const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

// A clock that stands still at a moment the caller sets.
class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : now_(now) {}
    DateTime now() const override { return now_; }
    void set(DateTime now) { now_ = now; }

private:
    DateTime now_;
};

} // namespace zk
