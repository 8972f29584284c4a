#pragma once
// The tasks of one task file, in file order. The list owns its tasks jointly
// with the interpreters that run them. An internal mutex keeps the list's
// structure whole when an interpreter thread looks up or reloads the list
// while the main thread uses it; the tasks' fields are not covered by it.

#include "taskmodel/Clock.h"
#include "taskmodel/TaskFileError.h"
#include "taskmodel/ZKTask.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class TaskFileLock;

class ZKTaskList {
public:
    explicit ZKTaskList(const Clock& clock = defaultClock());
    explicit ZKTaskList(std::string fileName, const Clock& clock = defaultClock());
    ZKTaskList(const ZKTaskList&) = delete;
    ZKTaskList& operator=(const ZKTaskList&) = delete;
    ~ZKTaskList();

    std::string FileName;

    TaskPtr Head() const;
    TaskPtr Tail() const;
    int Count() const;

    // Appends a new task (launch time = now) and returns it.
    TaskPtr AddTask();
    // The task at a zero-based position; nullptr outside 0..Count-1. Constant
    // time: the launcher calls it for every task on every tick.
    TaskPtr TaskAt(int index) const;
    // Position of the first task with exactly this name (case included), or -1.
    int IndexOfName(const std::string& name) const;
    // The first task with exactly this name, or nullptr; one step, so that
    // another thread cannot reload the list between the search and the read.
    TaskPtr taskNamed(const std::string& name) const;
    // Empties the list; tasks that an interpreter still holds stay valid.
    void Clear();
    // Unlinks a task of this list and drops the list's share of it.
    void RemoveTask(const ZKTask& task);

    // Writes the whole list to FileName, atomically: the old file is replaced
    // only once the new one is complete. A file that holds passwords (FTP, POP,
    // OS Login steps) loses any access of group and others, and Notice says so.
    std::optional<TaskFileError> SaveToFile() const;
    // Appends the tasks of FileName. A malformed file adds nothing and is left
    // as it is; a missing file is created as an empty task file.
    TaskFileLoad LoadFromFile();

    // Told, in words for the log, of what a save did beyond writing the tasks
    // (a file holding passwords made private). The program may set it.
    std::function<void(const std::string&)> Notice;

    // The lock that guards changes to the task file; the program sets it.
    // Without one, LockTaskFile fails.
    TaskFileLock* FileLock = nullptr;
    // Takes the task-file lock (9 tries, 100 ms apart), then empties the list
    // and reloads it from FileName. The first use of the lock takes it without
    // a reload. False when the lock stays busy or the file cannot be reloaded
    // (the list is then left as it was and the lock is not held).
    bool LockTaskFile();
    // Frees the task-file lock.
    void UnlockTaskFile();
    // Why the last LockTaskFile failed: the lock is held elsewhere, or the
    // file cannot be reloaded (with its line).
    const TaskFileError& lockFailure() const { return lockFailure_; }

    // True when path names a readable file whose first line begins with the
    // task file's magic "__ZKTLST__".
    static bool IsTaskFile(const std::string& path);

    static const Clock& defaultClock();

private:
    void appendLocked(TaskPtr task);
    bool reloadUnderLock();
    bool lockFailed(std::string why);

    const Clock& clock_;
    TaskFileError lockFailure_;
    mutable std::mutex mutex_;
    std::vector<TaskPtr> tasks_;
};

} // namespace zk
