#pragma once
// The window trigger: launches a task when a visible top-level window with
// the task's watched title appears. Each window (by its handle) launches
// once for the life of the launcher; a new window with the same title
// launches again.

#include "platform/DesktopWindows.h"
#include "taskmodel/ZKTask.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zk {

class ZKTaskList;

class TZKWindowTrigger final : public QObject {
public:
    // Launches a task; startedBy names the trigger for the log.
    using Launcher = std::function<void(const TaskPtr&, const std::string& startedBy)>;

    explicit TZKWindowTrigger(QObject* owner = nullptr);

    int ScanTime = 1500; // milliseconds
    bool Active() const { return active_; }
    void ToggleState(bool on);

    void setTaskList(ZKTaskList* list) { list_ = list; }
    void setWindows(DesktopWindows* windows) { windows_ = windows; }
    void setLauncher(Launcher launcher) { launch_ = std::move(launcher); }

    // Rebuilds the watched titles from the list; the seen windows stay.
    void RefreshList();
    // One look for every watched title.
    void CheckTasks();

private:
    QTimer timer_;
    bool active_ = false;
    ZKTaskList* list_ = nullptr;
    DesktopWindows* windows_ = nullptr;
    Launcher launch_;
    std::vector<std::string> watchedTitles_;
    std::vector<int> taskPositions_; // parallel to the watched titles
    std::unordered_set<WindowHandle> seenWindows_;
};

} // namespace zk
