#pragma once
// The interpreter threads started by this program, each under its task's
// name, in launch order; a task launched twice is there twice. Used on the
// main thread only: launches add entries, "KILL: " stops runs by name, and
// the poll releases the runs that have ended.

#include "interpreter/ZKTaskInterpreter.h"

#include <memory>
#include <string>
#include <vector>

namespace zk {

class ThreadRegistry {
public:
    ThreadRegistry() = default;
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;
    // Asks every run still going to stop (the program's exit) and waits for them.
    ~ThreadRegistry();

    void RegisterThread(std::unique_ptr<ZKTaskInterpreter> thread);
    // The first entry whose name equals name without regard to letter case, or -1.
    int FindThread(const std::string& name) const;
    // Asks the run at position to stop; true when there is such an entry.
    bool KillThread(int position, StopCause cause = StopCause::Kill);
    // Asks every run to stop, for the same reason.
    void stopAll(StopCause cause);
    // Stops the earliest run of the named task that has not been asked to stop
    // yet, so that a second "KILL: " reaches a second run of the same task.
    bool killTask(const std::string& name);
    // Removes the entry of this run without waiting for it; false when absent.
    std::unique_ptr<ZKTaskInterpreter> UnregisterThread(const ZKTaskInterpreter& thread);
    // Frees every run whose thread has ended; true when one was freed. A run
    // asked to stop while inside a long step stays until it has ended, so the
    // main thread never waits on it.
    bool ReleaseEndedThreads();

    // True while a run of the task with exactly this name has not ended.
    bool isTaskRunning(const std::string& name) const;

    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<std::unique_ptr<ZKTaskInterpreter>> entries_;
};

} // namespace zk
