#pragma once
// The per-user marks of running tasks that the administration program shows
// in its status column. ZKPreferences keeps them in the registry store.

#include <string>

namespace zk {

class RunningMarks {
public:
    virtual ~RunningMarks() = default;
    virtual void MarkTaskRunning(const std::string& taskName) = 0;
    virtual bool UnmarkTaskRunning(const std::string& taskName) = 0;
};

} // namespace zk
