/*
 * Polls the desktop for the watched window titles on a timer and launches each matching task once
 * per window handle.
 */
#include "service/TZKWindowTrigger.h"

#include "taskmodel/ZKTaskList.h"

namespace zk {

TZKWindowTrigger::TZKWindowTrigger(QObject* owner) : QObject(owner) {
    connect(&timer_, &QTimer::timeout, this, [this] { CheckTasks(); });
}

void TZKWindowTrigger::ToggleState(bool on) {
    if (on) {
        RefreshList();
        // A scan time of zero or less falls back to 1500 ms; the list is rebuilt first so the
        // first tick sees current tasks.
        timer_.start(ScanTime > 0 ? ScanTime : 1500);
    } else {
        timer_.stop();
    }
    active_ = on;
}

void TZKWindowTrigger::RefreshList() {
    watchedTitles_.clear();
    taskPositions_.clear();
    if (!list_)
        return;
    for (int i = 0; i < list_->Count(); ++i) {
        const TaskPtr task = list_->TaskAt(i);
        if (task && task->hasTrigger(Trigger::WindowAppears) && task->Active) {
            watchedTitles_.push_back(task->WindowName);
            taskPositions_.push_back(i);
        }
    }
}

// When two tasks watch one title, a new window launches the first only: its
// handle is then among the seen windows.
void TZKWindowTrigger::CheckTasks() {
    if (!windows_ || !list_)
        return;
    for (std::size_t j = 0; j < watchedTitles_.size(); ++j) {
        const WindowHandle window = windows_->findByTitle(watchedTitles_[j]);
        // A handle of 0 means no window with that title; hidden windows wait for a later tick,
        // when they may be visible.
        if (window == 0 || !windows_->isVisible(window))
            continue;
        // insert fails for a handle already seen, so a window that stays open launches its task
        // only once.
        if (!seenWindows_.insert(window).second)
            continue;
        if (const TaskPtr task = list_->TaskAt(taskPositions_[j]); task && launch_)
            launch_(task, "the window \"" + watchedTitles_[j] + "\"");
    }
}

} // namespace zk
