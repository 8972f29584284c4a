#include "service/TZKTimerTrigger.h"

#include "common/EventLog.h"
#include "common/ZKPreferences.h"
#include "taskmodel/Clock.h"
#include "taskmodel/Schedule.h"
#include "taskmodel/ZKTaskList.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace zk {
namespace {

// A period of 0 (or less) from the registry would make the timer spin.
constexpr int kFallbackScanTime = 1000;
// How often a schedule kept in memory is tried again on the task file.
constexpr auto kSaveRetry = std::chrono::seconds(5);

} // namespace

TZKTimerTrigger::TZKTimerTrigger(const Clock& clock, QObject* owner)
    : QObject(owner), clock_(clock) {
    timer_.setTimerType(Qt::PreciseTimer);
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { CheckTasks(); });
    connect(&wake_, &QTimer::timeout, this, [this] { CheckTasks(); });
}

void TZKTimerTrigger::ToggleEnable(bool on) {
    active_ = on;
    if (on) {
        timer_.start(ScanTime > 0 ? ScanTime : kFallbackScanTime);
        armWake();
    } else {
        timer_.stop();
        wake_.stop();
    }
}

void TZKTimerTrigger::CheckTasks() {
    ScanForTasks();
    if (active_)
        armWake();
}

bool TZKTimerTrigger::isDueCandidate(const ZKTask& task) const {
    return task.Active && task.hasTrigger(Trigger::Scheduled) && !task.Holding &&
           !held_.contains(task.TaskName);
}

// Sleeps until the earliest launch time still ahead, if the regular scan
// would find it later than that.
void TZKTimerTrigger::armWake() {
    wake_.stop();
    if (!list_)
        return;
    const std::int64_t now = toMilliseconds(clock_.now());
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < list_->Count(); ++i) {
        const TaskPtr task = list_->TaskAt(i);
        if (!task || !isDueCandidate(*task))
            continue;
        const std::int64_t due = toMilliseconds(task->LaunchDateTime);
        if (due >= now)
            next = std::min(next, due);
    }
    if (next == std::numeric_limits<std::int64_t>::max())
        return;
    // "Due" means now is later than the launch time: wake just after it.
    const std::int64_t delay = next - now + 1;
    if (delay < timer_.remainingTime() || !timer_.isActive())
        wake_.start(
            static_cast<int>(std::min<std::int64_t>(delay, std::numeric_limits<int>::max())));
}

void TZKTimerTrigger::ScanForTasks() {
    if (!list_)
        return;
    retryUnsaved();
    const DateTime now = clock_.now();
    const double oneSecond = 1.0 / 86400.0;
    const int tolerance = std::max(ScanTime, 0) / 1000;
    // The count is read anew at every step: the handlers reload the list.
    for (int i = 0; i < list_->Count(); ++i) {
        const TaskPtr task = list_->TaskAt(i);
        if (!task || !isDueCandidate(*task) || !(now.value > task->LaunchDateTime.value))
            continue;
        if (isRunning_ && isRunning_(task->TaskName)) {
            if (log_)
                log_->LogEvent("Task \"" + task->TaskName +
                                   "\" is still running: its scheduled launch is skipped.",
                               kLogLauncherEvent);
            Reschedule(task->TaskName);
            continue;
        }
        if (task->LaunchDateTime.value + tolerance * oneSecond >= now.value)
            HandleOnTimeTask(task);
        else
            HandleLateTask(task);
    }
}

bool TZKTimerTrigger::HandleOnTimeTask(const TaskPtr& task) {
    if (launch_)
        launch_(task, "schedule");
    Reschedule(task->TaskName);
    return true;
}

bool TZKTimerTrigger::HandleLateTask(const TaskPtr& task) {
    if (task->LateFlags & LateFlag::Prompt) {
        if (preferences_)
            preferences_->MarkTaskRunning(task->TaskName);
        task->Holding = true;
        held_.insert(task->TaskName);
        if (ask_) {
            QPointer<TZKTimerTrigger> self(this);
            ask_(task->TaskName, [self, task](bool yes) {
                if (self)
                    self->answerLateQuestion(task, yes);
            });
            return false; // launched (or not) and rescheduled once answered
        }
        answerLateQuestion(task, false);
        return false;
    }
    bool launched = false;
    if (task->LateFlags & LateFlag::RunImmediately) {
        if (launch_)
            launch_(task, "schedule (late)");
        launched = true;
    }
    Reschedule(task->TaskName);
    return launched;
}

void TZKTimerTrigger::answerLateQuestion(const TaskPtr& task, bool yes) {
    task->Holding = false;
    held_.erase(task->TaskName);
    if (yes) {
        if (launch_)
            launch_(task, "schedule (late, on the user's answer)");
    } else if (preferences_) {
        preferences_->UnmarkTaskRunning(task->TaskName);
    }
    Reschedule(task->TaskName);
    if (active_)
        armWake();
}

void TZKTimerTrigger::Reschedule(const std::string& name) {
    if (!list_)
        return;
    // Taking the lock reloads the list: the task is found again by name.
    if (!list_->LockTaskFile()) {
        // The list is as it was: its task moves on in memory.
        if (const TaskPtr task = list_->taskNamed(name)) {
            advance(*task);
            keepInMemory(*task, list_->lockFailure());
        }
        return;
    }
    if (const TaskPtr task = list_->taskNamed(name)) {
        applyUnsaved(); // the file may still hold schedules kept in memory
        advance(*task);
        if (const auto error = list_->SaveToFile()) {
            keepInMemory(*task, *error);
        } else {
            unsaved_.clear();
            if (preferences_)
                preferences_->SetFlag(ZKFlag::ZentrikChange, true);
            saved();
        }
    }
    list_->UnlockTaskFile();
}

void TZKTimerTrigger::advance(ZKTask& task) {
    if (task.Frequency == 0) {
        task.Active = false;
        return;
    }
    const std::int32_t flags = task.LateFlags;
    // A repeating task without any rescheduling choice would be due again at
    // every scan: it moves on from its set time.
    const bool fromSetTime = (flags & LateFlag::RelativeToSetTime) ||
                             !(flags & (LateFlag::RelativeToLaunchTime | LateFlag::Disable));
    bool moved = true;
    if (fromSetTime)
        moved = AdvanceSchedule(task, false, clock_) == AdvanceResult::Advanced;
    if (moved && (flags & LateFlag::RelativeToLaunchTime))
        moved = AdvanceSchedule(task, true, clock_) == AdvanceResult::Advanced;
    if (!moved) {
        // A schedule that cannot move would launch the task at every scan:
        // the task is switched off instead.
        task.Active = false;
        if (log_)
            log_->LogEvent("(!) The schedule of task \"" + task.TaskName +
                               "\" cannot be advanced; the task is disabled.",
                           kLogFailure);
    }
    if (flags & LateFlag::Disable)
        task.Active = false;
}

void TZKTimerTrigger::keepInMemory(const ZKTask& task, const TaskFileError& problem) {
    unsaved_[task.TaskName] = {task.LaunchDateTime, task.Active};
    nextRetry_ = std::chrono::steady_clock::now() + kSaveRetry;
    reportSaveProblem(problem);
}

// A reload from a file that still holds the old schedules must not make
// their tasks due again. A schedule the user has moved on since is theirs.
void TZKTimerTrigger::applyUnsaved() {
    for (const auto& [name, schedule] : unsaved_) {
        const TaskPtr task = list_->taskNamed(name);
        if (!task || task->LaunchDateTime.value > schedule.launch.value)
            continue;
        task->LaunchDateTime = schedule.launch;
        if (!schedule.active)
            task->Active = false;
    }
}

void TZKTimerTrigger::retryUnsaved() {
    if (unsaved_.empty() || !list_)
        return;
    applyUnsaved();
    if (std::chrono::steady_clock::now() < nextRetry_)
        return;
    nextRetry_ = std::chrono::steady_clock::now() + kSaveRetry;
    if (!list_->LockTaskFile()) {
        reportSaveProblem(list_->lockFailure());
        return;
    }
    applyUnsaved();
    if (const auto error = list_->SaveToFile()) {
        reportSaveProblem(*error);
    } else {
        unsaved_.clear();
        if (preferences_)
            preferences_->SetFlag(ZKFlag::ZentrikChange, true);
        saved();
    }
    list_->UnlockTaskFile();
}

// Once per problem: a task due every few seconds must not fill the log.
void TZKTimerTrigger::reportSaveProblem(const TaskFileError& problem) {
    const std::string text = problem.describe();
    if (text == reportedProblem_)
        return;
    reportedProblem_ = text;
    if (log_)
        log_->LogEvent("(!) The task file cannot be saved, schedules are kept in memory until it "
                       "can: " +
                           text,
                       kLogFailure);
    if (preferences_)
        preferences_->SendStatusMessage("The task file cannot be saved: " + text);
    if (onSaveProblem_)
        onSaveProblem_(text);
}

void TZKTimerTrigger::saved() {
    if (reportedProblem_.empty())
        return;
    reportedProblem_.clear();
    if (log_)
        log_->LogEvent("The task file is saved again.", kLogLauncherEvent);
    if (preferences_)
        preferences_->SendStatusMessage("The task file is saved again.");
    if (onSaveProblem_)
        onSaveProblem_({});
}

} // namespace zk
