// The hotkey and window triggers' rules, on recording stand-ins for the
// desktop (the real X11 desktop is exercised end to end in tests/e2e).
#include "QtTestEnvironment.h"
#include "common/EventLog.h"
#include "platform/DesktopWindows.h"
#include "platform/GlobalHotkeys.h"
#include "service/TZKWinTrigger.h"
#include "service/TZKWindowTrigger.h"
#include "taskmodel/ZKTaskList.h"

#include <map>

namespace zk {
namespace {

class FakeHotkeys final : public GlobalHotkeys {
public:
    bool registerHotkey(int, unsigned, int) override { return false; }
    bool registerHotkeyText(int id, const std::string& text) override {
        for (const auto& [other, taken] : registered)
            if (taken == text && other != id)
                return false;
        registered[id] = text;
        return true;
    }
    // Reports whether the id was registered, so a second unregister of the same id gives false.
    bool unregisterHotkey(int id) override { return registered.erase(id) == 1; }
    void setPressedCallback(PressedCallback callback) override { pressed = std::move(callback); }
    int eventFd() const override { return -1; }
    void processPendingEvents() override {}

    std::map<int, std::string> registered;
    // The callback the trigger installs; tests call it directly to stand for a key press.
    PressedCallback pressed;
};

class FakeWindows final : public DesktopWindows {
public:
    WindowHandle findByTitle(const std::string& title) override {
        for (const TitledWindow& w : windows)
            if (w.title == title)
                return w.handle;
        return 0;
    }
    WindowHandle findByClass(const std::string&) override { return 0; }
    WindowHandle findByClassAndCaption(const std::string&, const std::string&) override {
        return 0;
    }
    WindowHandle findContaining(const std::string&, const std::string&) override { return 0; }
    bool isVisible(WindowHandle window) override {
        for (const TitledWindow& w : windows)
            if (w.handle == window)
                return w.visible;
        return false;
    }
    bool bringToForeground(WindowHandle) override { return false; }
    std::vector<TitledWindow> titledTopLevelWindows() override { return windows; }
    void showFirstWindowOf(int, WindowState, std::chrono::milliseconds) override {}

    std::vector<TitledWindow> windows; // topmost first
};

// Keeps each logged text and ignores the level.
class RecordingLog final : public EventLog {
public:
    bool LogEvent(const std::string& text, std::int32_t) override {
        lines.push_back(text);
        return true;
    }
    std::vector<std::string> lines;
};

// Returns the new task so the caller can set its hotkey or window name on the same line.
TaskPtr addTask(ZKTaskList& list, const std::string& name, std::int32_t triggers,
                bool active = true) {
    TaskPtr task = list.AddTask();
    task->TaskName = name;
    task->TaskTriggers = triggers;
    task->Active = active;
    return task;
}

TEST(WinTriggerHotkeys, RegisteredByPositionRefusalsLoggedPressesLaunchIdleEnabledTasks) {
    ZKTaskList list;
    addTask(list, "First", Trigger::Hotkey)->Hotkey = "%^k";
    addTask(list, "Same key", Trigger::Hotkey)->Hotkey = "%^k";
    addTask(list, "Disabled", Trigger::Hotkey, false)->Hotkey = "%^d";
    addTask(list, "Busy", Trigger::Hotkey)->Hotkey = "%^b";
    FakeHotkeys hotkeys;
    RecordingLog log;
    std::vector<std::string> launched;
    TZKWinTrigger trigger;
    trigger.setTaskList(&list);
    trigger.setLog(&log);
    trigger.setHotkeys(&hotkeys);
    trigger.setLauncher(
        [&](const TaskPtr& task, const std::string&) { launched.push_back(task->TaskName); });
    trigger.setRunningTest([](const std::string& name) { return name == "Busy"; });
    trigger.ToggleActive(true);

    // Ids are list positions: "Same key" (1) is refused because id 0 holds "%^k", "Disabled" (2)
    // is never registered, so only 0 and 3 remain.
    EXPECT_EQ(hotkeys.registered, (std::map<int, std::string>{{0, "%^k"}, {3, "%^b"}}));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Could not set hotkey for task: Same key"});
    // Of the presses, 2 is a disabled task, 3 is "Busy" because the running test reports it, and 7
    // belongs to no task, so only 0 launches.
    for (int id : {0, 2, 3, 7})
        hotkeys.pressed(id);
    EXPECT_EQ(launched, std::vector<std::string>{"First"});

    // Switching off must unregister every hotkey, after which a press launches nothing.
    trigger.ToggleActive(false);
    EXPECT_TRUE(hotkeys.registered.empty());
    hotkeys.pressed(0);
    EXPECT_EQ(launched.size(), 1u);
}

TEST(WindowTrigger, EachNewVisibleWindowLaunchesTheFirstWatcherOfItsTitleOnce) {
    ZKTaskList list;
    addTask(list, "Editor watcher", Trigger::WindowAppears)->WindowName = "Editor";
    addTask(list, "Second watcher", Trigger::WindowAppears)->WindowName = "Editor";
    addTask(list, "Disabled", Trigger::WindowAppears, false)->WindowName = "Editor";
    addTask(list, "Hidden watcher", Trigger::WindowAppears)->WindowName = "Hidden";
    FakeWindows windows;
    std::vector<std::string> launched;
    TZKWindowTrigger trigger;
    trigger.setTaskList(&list);
    trigger.setWindows(&windows);
    trigger.setLauncher(
        [&](const TaskPtr& task, const std::string&) { launched.push_back(task->TaskName); });
    trigger.ToggleState(true);

    // Two scans with the same windows launch once; the "Hidden" window is not visible and "Second
    // watcher" is not the first watcher of "Editor", so neither launches.
    windows.windows = {{10, "Editor", true}, {11, "Hidden", false}};
    trigger.CheckTasks();
    trigger.CheckTasks();
    EXPECT_EQ(launched, std::vector<std::string>{"Editor watcher"});
    // Handle 12 is a new window even with a known title, so the first watcher runs again.
    windows.windows.insert(windows.windows.begin(), {12, "Editor", true});
    trigger.CheckTasks();
    EXPECT_EQ(launched, (std::vector<std::string>{"Editor watcher", "Editor watcher"}));
    trigger.ToggleState(false);
}

} // namespace
} // namespace zk
