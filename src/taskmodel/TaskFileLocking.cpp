// The task-file lock: every change to the task file is made between
// LockTaskFile and UnlockTaskFile, so that the programs never overwrite each
// other's changes.
#include "platform/TaskFileLock.h"
#include "taskmodel/ZKTaskList.h"

#include <chrono>
#include <thread>

namespace zk {

namespace {
constexpr int kLockTries = 9;
constexpr auto kLockWait = std::chrono::milliseconds(100);
} // namespace

bool ZKTaskList::lockFailed(std::string why) {
    lockFailure_ = TaskFileError{FileName, 0, std::move(why)};
    return false;
}

bool ZKTaskList::LockTaskFile() {
    if (!FileLock)
        return lockFailed("the task file has no lock");
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        switch (FileLock->tryTake()) {
        case TaskFileLock::Attempt::TakenFirstUse:
            // Nobody has changed the file under the lock yet: no reload.
            return true;
        case TaskFileLock::Attempt::Taken:
            if (reloadUnderLock())
                return true;
            // Changing a list that could not be reloaded would write an
            // empty or stale list over the file: give the change up.
            FileLock->release();
            return false;
        case TaskFileLock::Attempt::Failed:
            return lockFailed("the task-file lock cannot be taken");
        case TaskFileLock::Attempt::Busy:
            std::this_thread::sleep_for(kLockWait);
            break;
        }
    }
    return lockFailed("the task file is locked by another program");
}

void ZKTaskList::UnlockTaskFile() {
    if (FileLock)
        FileLock->release();
}

bool ZKTaskList::reloadUnderLock() {
    // Read into a list of its own first, so that a broken file leaves this
    // list as it was.
    ZKTaskList fresh(FileName, clock_);
    if (const TaskFileLoad load = fresh.LoadFromFile(); !load.ok()) {
        lockFailure_ = load.error;
        return false;
    }
    std::vector<TaskPtr> loaded;
    {
        std::lock_guard lock(fresh.mutex_);
        loaded.swap(fresh.tasks_);
    }
    Clear();
    std::lock_guard lock(mutex_);
    for (TaskPtr& task : loaded)
        appendLocked(std::move(task));
    return true;
}

} // namespace zk
