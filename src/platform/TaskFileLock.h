#pragma once
// The lock that serialises changes to the task file between the programs
// (and between the threads of one program). Taking it is one atomic
// test-and-set: two takers can never both succeed.

namespace zk {

class TaskFileLock {
public:
    enum class Attempt {
        Taken,         // the lock was free (or its holder had died); it is ours now
        TakenFirstUse, // the lock had never been used; it is ours now
        Busy,          // a running program holds it
        Failed,        // the lock cannot be reached
    };

    virtual ~TaskFileLock() = default;
    virtual Attempt tryTake() = 0;
    // Frees the lock if this process holds it.
    virtual void release() = 0;
};

} // namespace zk
