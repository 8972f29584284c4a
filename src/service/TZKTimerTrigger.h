#pragma once
// The schedule trigger: launches the scheduled tasks whose launch time has
// passed, on time or late as each task's late options say, and then moves
// the task's schedule on in the task file under the task-file lock.
//
// It scans the list every ScanTime milliseconds (the scan period is also the
// tolerance for an on-time launch) and besides wakes at the next due time,
// so that a task starts within milliseconds of its time. A due task that is
// still running is not launched again: the launch is logged as skipped and
// the schedule moves on as for a launch.
//
// When the task file cannot be written (its lock is held elsewhere, or a
// broken line keeps it from being reloaded), the schedule still moves on in
// memory, so a due task is not launched again at every scan; the write is
// tried again at later scans, and the problem is reported once (log, status
// message and the save-problem handler, which the launcher shows in its tray).

#include "taskmodel/ZKTask.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace zk {

class Clock;
class EventLog;
class ZKPreferences;
class ZKTaskList;
struct TaskFileError;

class TZKTimerTrigger final : public QObject {
public:
    // Launches a task (LaunchTask with the program's services); startedBy
    // names the trigger for the log.
    using Launcher = std::function<void(const TaskPtr&, const std::string& startedBy)>;
    // Whether a run of the named task is still going.
    using RunningTest = std::function<bool(const std::string& taskName)>;
    // Puts the late question for a task and calls answer(yes) once the user
    // has answered; must not wait for the answer itself.
    using LateQuestion =
        std::function<void(const std::string& taskName, std::function<void(bool yes)> answer)>;

    TZKTimerTrigger(const Clock& clock, QObject* owner = nullptr);

    int ScanTime = 0; // milliseconds
    bool Active() const { return active_; }
    void ToggleEnable(bool on);

    void setTaskList(ZKTaskList* list) { list_ = list; }
    void setPreferences(ZKPreferences* preferences) { preferences_ = preferences; }
    void setLog(EventLog* log) { log_ = log; }
    void setLauncher(Launcher launcher) { launch_ = std::move(launcher); }
    void setRunningTest(RunningTest test) { isRunning_ = std::move(test); }
    void setLateQuestion(LateQuestion question) { ask_ = std::move(question); }
    // Told the task-file problem when one arises (its file, line and reason)
    // and an empty text once the schedules are saved again.
    void setSaveProblemHandler(std::function<void(const std::string&)> handler) {
        onSaveProblem_ = std::move(handler);
    }

    void ScanForTasks();
    bool HandleOnTimeTask(const TaskPtr& task);
    // False when the task was not launched (yet: an open question launches
    // it later, on Yes).
    bool HandleLateTask(const TaskPtr& task);
    void Reschedule(const std::string& name);

private:
    void CheckTasks();
    bool isDueCandidate(const ZKTask& task) const;
    void armWake();
    void answerLateQuestion(const TaskPtr& task, bool yes);
    void advance(ZKTask& task);
    void keepInMemory(const ZKTask& task, const TaskFileError& problem);
    void applyUnsaved();
    void retryUnsaved();
    void reportSaveProblem(const TaskFileError& problem);
    void saved();

    const Clock& clock_;
    QTimer timer_;
    QTimer wake_;
    bool active_ = false;
    ZKTaskList* list_ = nullptr;
    ZKPreferences* preferences_ = nullptr;
    EventLog* log_ = nullptr;
    Launcher launch_;
    RunningTest isRunning_;
    LateQuestion ask_;
    // Tasks whose late question is open; a reload renews the task objects
    // (and their holding flags), so they are also held here by name.
    std::set<std::string> held_;
    // Schedules moved on in memory that the task file does not hold yet.
    struct UnsavedSchedule {
        DateTime launch;
        bool active = true;
    };
    std::map<std::string, UnsavedSchedule> unsaved_;
    std::chrono::steady_clock::time_point nextRetry_;
    std::string reportedProblem_; // the problem last reported; empty when none
    std::function<void(const std::string&)> onSaveProblem_;
};

} // namespace zk
