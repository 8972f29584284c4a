/*
 * Implements the task-file lock on the registry store. tryTake first makes sure the IPC key
 * exists, then translates the store's test-and-set result, reporting a newly created value as
 * first use. release clears the value.
 */
#include "common/RegistryTaskFileLock.h"

#include "common/ZKPreferences.h"
#include "platform/RegistryStore.h"

namespace zk {

TaskFileLock::Attempt RegistryTaskFileLock::tryTake() {
    constexpr auto hkcu = RegistryHive::CurrentUser;
    if (!store_.createKey(hkcu, kIpcKey))
        return Attempt::Failed;
    switch (store_.takeLock(hkcu, kIpcKey, kFileLockedValue)) {
    case RegistryLockResult::Taken:
        return Attempt::Taken;
    case RegistryLockResult::Created:
        return Attempt::TakenFirstUse;
    case RegistryLockResult::Busy:
        return Attempt::Busy;
    case RegistryLockResult::Failed:
        break;
    }
    return Attempt::Failed;
}

void RegistryTaskFileLock::release() {
    store_.releaseLock(RegistryHive::CurrentUser, kIpcKey, kFileLockedValue);
}

} // namespace zk
