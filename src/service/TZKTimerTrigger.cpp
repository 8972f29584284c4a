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
        launch_(task);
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
            launch_(task);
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
            launch_(task);
    } else if (preferences_) {
        preferences_->UnmarkTaskRunning(task->TaskName);
    }
    Reschedule(task->TaskName);
    if (active_)
        armWake();
}

void TZKTimerTrigger::Reschedule(const std::string& name) {
    // Taking the lock reloads the list: the task is found again by name.
    if (!list_ || !list_->LockTaskFile())
        return;
    if (const TaskPtr task = list_->taskNamed(name)) {
        if (task->Frequency != 0) {
            const std::int32_t flags = task->LateFlags;
            // A repeating task without any rescheduling choice would be due
            // again at every scan: it moves on from its set time.
            const bool fromSetTime =
                (flags & LateFlag::RelativeToSetTime) ||
                !(flags & (LateFlag::RelativeToLaunchTime | LateFlag::Disable));
            bool moved = true;
            if (fromSetTime)
                moved = AdvanceSchedule(*task, false, clock_) == AdvanceResult::Advanced;
            if (moved && (flags & LateFlag::RelativeToLaunchTime))
                moved = AdvanceSchedule(*task, true, clock_) == AdvanceResult::Advanced;
            if (!moved) {
                // A schedule that cannot move would launch the task at every
                // scan: the task is switched off instead.
                task->Active = false;
                if (log_)
                    log_->LogEvent("(!) The schedule of task \"" + name +
                                       "\" cannot be advanced; the task is disabled.",
                                   kLogFailure);
            }
            if (flags & LateFlag::Disable)
                task->Active = false;
        } else {
            task->Active = false;
        }
        const auto error = list_->SaveToFile();
        if (error && log_)
            log_->LogEvent("(!) The task file could not be saved: " + error->describe(),
                           kLogFailure);
        if (preferences_)
            preferences_->SetFlag(ZKFlag::ZentrikChange, true);
    }
    list_->UnlockTaskFile();
}

} // namespace zk
