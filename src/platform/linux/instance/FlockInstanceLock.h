#pragma once
// The single-instance lock as a lock file in $XDG_RUNTIME_DIR held with
// flock(): the kernel frees it when the holding process ends.

#include "platform/SingleInstanceLock.h"

namespace zk {

class FlockInstanceLock final : public SingleInstanceLock {
public:
    FlockInstanceLock() = default;
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    bool acquire(const std::string& name) override;
    void release() override;

    // The file that carries the lock of that name; empty when no private
    // folder is available.
    static std::string lockFilePath(const std::string& name);

private:
    int fd_ = -1;
};

} // namespace zk
