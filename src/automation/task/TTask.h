#pragma once
// The Task object: one task in memory that a script or any other client reads and changes
// through ITask. It exchanges the task with others only as task data text (TaskData) or as a
// file holding one task's data (LoadFromFile, SaveToFile); it never touches the task file.

#include "automation/AutomationObject.h"
#include "automation/AutomationServices.h"
#include "automation/task/TaskData.h"
#include "taskmodel/Clock.h"

#include <string>
#include <vector>

namespace zk::automation {

class TTask final : public AutomationObject {
public:
    // A fresh task launched "now"; the clock must outlive the object.
    explicit TTask(const Clock& clock = systemClock());

    // The clock of the machine, for objects created by the library.
    static const Clock& systemClock();

    static const om::ClassInfo& classInfo(); // Task, default interface ITask
    // A new Task object for the class factory; a task needs none of the services.
    static om::IDispatch* create(const AutomationServices& services);

protected:
    void invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                      om::Variant& result) override;

private:
    const Clock& clock_;
    TaskContent task_;
    std::vector<std::string> taskData_; // empty until the first change or read

    void changed(); // rebuilds the task data after a change
    void readTaskDataLines(std::vector<std::string> lines);
    TTaskStep& step(const om::Variant& stepNo);
    void getProperty(std::int32_t dispid, om::Variant& result) const;
    void putProperty(std::int32_t dispid, const om::Variant& value);
    void callMethod(std::int32_t dispid, std::vector<om::Variant>& args, om::Variant& result);
};

} // namespace zk::automation
