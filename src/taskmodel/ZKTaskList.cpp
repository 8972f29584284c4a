/*
 * Keeps the tasks in a vector of shared pointers guarded by a mutex, and mirrors their order in
 * each task's Prev and Next pointers so a task can reach its neighbours without the list. The
 * methods that read or change tasks_ take the mutex for their whole body; appendLocked expects its
 * caller to hold it already. Lookups hand out shared pointers, so a caller's task stays alive
 * after Clear or RemoveTask.
 */
#include "taskmodel/ZKTaskList.h"

#include <algorithm>

namespace zk {

ZKTaskList::ZKTaskList(const Clock& clock) : clock_(clock) {}

ZKTaskList::ZKTaskList(std::string fileName, const Clock& clock)
    : FileName(std::move(fileName)), clock_(clock) {}

// Clear unlinks every task, so tasks still held by interpreters keep no pointers to neighbours
// that the list may have freed.
ZKTaskList::~ZKTaskList() {
    Clear();
}

// A function-local static, built on first use, gives every list created without its own clock the
// same system clock.
const Clock& ZKTaskList::defaultClock() {
    static const SystemClock clock;
    return clock;
}

TaskPtr ZKTaskList::Head() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty() ? nullptr : tasks_.front();
}

TaskPtr ZKTaskList::Tail() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty() ? nullptr : tasks_.back();
}

int ZKTaskList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(tasks_.size());
}

void ZKTaskList::appendLocked(TaskPtr task) {
    task->Owner = this;
    task->Next = nullptr;
    task->Prev = tasks_.empty() ? nullptr : tasks_.back().get();
    if (task->Prev)
        task->Prev->Next = task.get();
    tasks_.push_back(std::move(task));
}

TaskPtr ZKTaskList::AddTask() {
    auto task = std::make_shared<ZKTask>(clock_.now());
    std::lock_guard lock(mutex_);
    appendLocked(task);
    return task;
}

TaskPtr ZKTaskList::TaskAt(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= tasks_.size())
        return nullptr;
    return tasks_[static_cast<std::size_t>(index)];
}

int ZKTaskList::IndexOfName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->TaskName == name)
            return static_cast<int>(i);
    return -1;
}

TaskPtr ZKTaskList::taskNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const TaskPtr& task : tasks_)
        if (task->TaskName == name)
            return task;
    return nullptr;
}

void ZKTaskList::Clear() {
    std::lock_guard lock(mutex_);
    for (const TaskPtr& task : tasks_)
        task->Prev = task->Next = nullptr;
    tasks_.clear();
}

void ZKTaskList::RemoveTask(const ZKTask& task) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(tasks_.begin(), tasks_.end(),
                                 [&](const TaskPtr& t) { return t.get() == &task; });
    if (it == tasks_.end())
        return;
    ZKTask& removed = **it;
    if (removed.Prev)
        removed.Prev->Next = removed.Next;
    if (removed.Next)
        removed.Next->Prev = removed.Prev;
    removed.Prev = removed.Next = nullptr;
    // Unlike Clear, this also drops Owner, so the removed task can no longer find follow-on tasks
    // through this list.
    removed.Owner = nullptr;
    tasks_.erase(it);
}

} // namespace zk
