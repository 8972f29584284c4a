// The administration program with a 10,000-task file, in scratch folders:
//   start:   from the process's start (and from main()) to the task list
//            painted for the first time. Goal: under 500 ms.
//   refresh: one RefreshTaskView(true, true), median and worst of 20.
//            Goal: under 30 ms.
//   memory:  resident memory with the list shown.
// Without a display the program runs on Qt's offscreen platform.
#include "common/ProgramFolders.h"
#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "settings/TfrmSettings.h"
#include "taskmodel/ZKTaskList.h"

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since a steady-clock point.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds since this process started (clock-tick resolution).
double processAgeMs() {
    // Reading starts at field 3, after the last ')'. Twenty reads leave field 22 in field. Uptime
    // minus the start in seconds is the age: at 100 ticks per second, uptime 1000.5 s and a start
    // of 99,950 ticks give 1000 ms.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field; // field 22: start time in clock ticks after boot
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return (uptime - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// VmRSS in kilobytes; atol skips the leading spaces. It gives -1 if the line is absent.
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Sets painted on the first Paint event and keeps it set. Returning false lets every event
// through, so painting goes on as usual.
class FirstPaint final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        painted |= event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    const auto mainStart = Clock::now();
    char pattern[] = "/tmp/zk-settings-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    for (const char* sub : {"config", "data", "state", "runtime"})
        std::filesystem::create_directories(root + "/" + sub);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // Owner-only permissions, as an XDG runtime directory requires.
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The file is written before the clock that matters starts: the program
    // finds it in place at its start.
    const std::string file = zk::DataFolder() + "TASKS.ZKD";
    {
        // The block closes the list before the program starts, so the file is complete when it is
        // read.
        zk::ZKTaskList list(file);
        for (int i = 0; i < 10000; ++i) {
            zk::TaskPtr task = list.AddTask();
            task->TaskName = "Task " + std::to_string(i);
            // Every third task also has a hotkey, half the tasks are active and the intervals run
            // from 1 to 30 hours, so rows differ.
            task->TaskTriggers =
                i % 3 == 0 ? zk::Trigger::Scheduled | zk::Trigger::Hotkey : zk::Trigger::Scheduled;
            task->Hotkey = "%^k";
            task->Active = i % 2 == 0;
            task->Frequency = 1;
            task->Interval = 1 + i % 30;
            task->IntervalType = zk::IntervalType::Hours;
            task->Steps = {"MESSAGE: \"Hello\",0", "PAUSE: 1 seconds"};
            task->StepsReadCount = 2;
        }
        list.SaveToFile();
    }
    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    {
        // The preferences point the program at the generated file and are saved before the window
        // reads them.
        zk::ZKPreferences prefs(store, true);
        prefs.WarnNoZentrik = false;
        prefs.TaskFile = file;
        prefs.Save();
    }
    // Time spent writing the files, taken out of the process-start figure later.
    const double setupMs = msSince(mainStart);

    const auto start = Clock::now();
    const double ageAtStart = processAgeMs();
    QCoreApplication::setApplicationName(QStringLiteral("TfrmSettings"));
    QApplication app(argc, argv);
    const double appMs = msSince(start);
    zk::settings::SettingsPorts ports;
    ports.store = &store;
    zk::settings::TfrmSettings window(ports);
    const auto create = Clock::now();
    if (!window.FormCreate())
        return 1;
    const double createMs = msSince(create);
    FirstPaint paint;
    auto* view = window.findChild<QTreeView*>(QStringLiteral("lstProcesses"));
    // The filter sits on the list's viewport, so only painting of the list itself counts.
    view->viewport()->installEventFilter(&paint);
    window.show();
    // Pumps events, up to 10 ms at a time, until the list's first paint has happened.
    while (!paint.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double shownMs = msSince(start);

    std::vector<double> refreshes;
    for (int i = 0; i < 20; ++i) {
        const auto before = Clock::now();
        window.RefreshTaskView(true, true);
        refreshes.push_back(msSince(before));
        // Events are handled outside the timed part, so the repaint after a refresh is not
        // counted.
        QApplication::processEvents();
    }
    std::sort(refreshes.begin(), refreshes.end());

    std::printf("settings with 10,000 tasks (%d rows)\n", view->model()->rowCount());
    std::printf("  start to list shown: %.1f ms (process start to list: %.1f ms; goal < 500)\n",
                shownMs, ageAtStart - setupMs + shownMs);
    std::printf(
        "    of which the application object %.1f ms, FormCreate (load, rows, sort) %.1f ms\n",
        appMs, createMs);
    // With 20 sorted samples the median is element 10 and the worst is the last.
    std::printf("  RefreshTaskView(true, true): median %.1f ms, worst %.1f ms (goal < 30)\n",
                refreshes[refreshes.size() / 2], refreshes.back());
    std::printf("  resident memory: %.1f MB\n", static_cast<double>(residentKb()) / 1024.0);
    window.hide();
    std::filesystem::remove_all(root);
    return 0;
}
