#pragma once
// A named lock that at most one process holds at a time and that is freed
// when its holder ends, however it ends: "only one launcher runs".

#include <string>

namespace zk {

class SingleInstanceLock {
public:
    virtual ~SingleInstanceLock() = default;
    // Takes the lock of that name without waiting; false when another
    // process (or another lock object) holds it or it cannot be made.
    virtual bool acquire(const std::string& name) = 0;
    // Gives the lock up; the process's end does the same.
    virtual void release() = 0;
};

} // namespace zk
