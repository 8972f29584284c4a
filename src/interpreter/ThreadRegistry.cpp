/*
 * Holds the runs in a vector of owning pointers, in launch order. Name lookups scan the vector;
 * stopping only calls terminate on a run. A run leaves the vector either by being handed back to
 * the caller or, once its thread has ended, by being destroyed.
 */
#include "interpreter/ThreadRegistry.h"

#include <algorithm>
#include <cctype>

namespace zk {
namespace {

// A length check comes first; the cast to unsigned char keeps tolower defined for bytes above 127.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Stopping every run before clear lets each destructor's join wait only for the run to wind down.
ThreadRegistry::~ThreadRegistry() {
    stopAll(StopCause::Exit);
    entries_.clear(); // each run's destructor waits for its thread
}

void ThreadRegistry::stopAll(StopCause cause) {
    for (const auto& entry : entries_)
        entry->terminate(cause);
}

void ThreadRegistry::RegisterThread(std::unique_ptr<ZKTaskInterpreter> thread) {
    entries_.push_back(std::move(thread));
}

int ThreadRegistry::FindThread(const std::string& name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (sameNameIgnoringCase(entries_[i]->taskName(), name))
            return static_cast<int>(i);
    return -1;
}

// Unlike FindThread and killTask, this comparison is case-sensitive.
bool ThreadRegistry::isTaskRunning(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->finished() && e->taskName() == name; });
}

bool ThreadRegistry::KillThread(int position, StopCause cause) {
    if (position < 0 || position >= Count())
        return false;
    entries_[static_cast<std::size_t>(position)]->terminate(cause);
    return true;
}

// Skipping runs already terminated is what moves a repeated kill on to the next run of the same
// name.
bool ThreadRegistry::killTask(const std::string& name) {
    for (const auto& entry : entries_)
        if (!entry->terminated() && sameNameIgnoringCase(entry->taskName(), name)) {
            entry->terminate(StopCause::Kill);
            return true;
        }
    return false;
}

std::unique_ptr<ZKTaskInterpreter>
ThreadRegistry::UnregisterThread(const ZKTaskInterpreter& thread) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e.get() == &thread; });
    if (it == entries_.end())
        return nullptr;
    std::unique_ptr<ZKTaskInterpreter> removed = std::move(*it);
    entries_.erase(it);
    return removed;
}

// stable_partition keeps the unfinished runs in launch order at the front; erasing the tail
// destroys only runs whose threads have finished.
bool ThreadRegistry::ReleaseEndedThreads() {
    const auto ended = std::stable_partition(entries_.begin(), entries_.end(),
                                             [](const auto& e) { return !e->finished(); });
    const bool released = ended != entries_.end();
    entries_.erase(ended, entries_.end());
    return released;
}

} // namespace zk
