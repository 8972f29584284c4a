#pragma once
// The task-file lock as the value "FileLocked" in the key
// Software\Pellor\Zentrik\IPC of the registry store, taken with the store's
// atomic test-and-set, which records the holding process beside it.

#include "platform/TaskFileLock.h"

namespace zk {

class RegistryStore;

class RegistryTaskFileLock final : public TaskFileLock {
public:
    explicit RegistryTaskFileLock(RegistryStore& store) : store_(store) {}
    Attempt tryTake() override;
    void release() override;

private:
    RegistryStore& store_;
};

} // namespace zk
