// settings_screenshots DIR: one PNG of each window of the administration
// program, shown on a sample task file, into DIR. scripts/screenshots runs
// it in the test environment (scratch folders, bus and display).
#include "common/ProgramFolders.h"
#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "settings/TfrmRecentMessages.h"
#include "settings/TfrmSettings.h"
#include "taskmodel/ZKTaskList.h"

#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

namespace {

// Saves five sample tasks to the file, mixing scheduled, hotkey and inactive ones, so the main
// list shows each kind of row.
void writeSampleTasks(const std::string& file) {
    zk::ZKTaskList list(file);
    struct Sample {
        const char* name;
        std::int32_t triggers;
        const char* hotkey;
        bool active;
        std::int32_t interval;
        std::int32_t intervalType;
    } samples[] = {
        {"Backup documents", zk::Trigger::Scheduled | zk::Trigger::Hotkey, "%^b", true, 1,
         zk::IntervalType::Days},
        {"Check mail", zk::Trigger::Scheduled, "", true, 15, zk::IntervalType::Minutes},
        {"Open the notes", zk::Trigger::Hotkey, "&%n", true, 0, 0},
        {"Tidy downloads", 0, "", false, 0, 0},
        {"Weekly report", zk::Trigger::Scheduled, "", true, 1, zk::IntervalType::Weeks},
    };
    for (const Sample& s : samples) {
        zk::TaskPtr task = list.AddTask();
        task->TaskName = s.name;
        task->TaskTriggers = s.triggers;
        task->Hotkey = s.hotkey;
        task->Active = s.active;
        // Frequency is 1 exactly when the sample has a positive interval; the hotkey-only and
        // inactive samples get 0.
        task->Frequency = s.interval > 0 ? 1 : 0;
        task->Interval = s.interval;
        task->IntervalType = s.intervalType;
        // Every sample gets the same single step, and StepsReadCount is set to match that one
        // entry.
        task->Steps = {"MESSAGE: \"Hello\",0"};
        task->StepsReadCount = 1;
    }
    list.SaveToFile();
}

bool save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    window.raise();
    // Several passes of the event loop let the shown window lay itself out and paint before grab()
    // copies it.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QString path = folder + "/settings-" + name + ".png";
    const bool saved = window.grab().save(path);
    // Each capture is reported on standard output, failed ones too, so the caller can see which
    // file is missing.
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    window.hide();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted; anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_screenshots DIR\n");
        return 2;
    }
    // Set before the application object is made, as the test environment does.
    QCoreApplication::setApplicationName(QStringLiteral("TfrmSettings"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    const std::string taskFile = zk::DataFolder() + "TASKS.ZKD";
    writeSampleTasks(taskFile);
    {
        // The preferences point at the freshly written sample file, and the warning is turned off
        // before the window starts.
        zk::ZKPreferences prefs(store, true);
        prefs.WarnNoZentrik = false;
        prefs.TaskFile = taskFile;
        prefs.Save();
    }
    zk::settings::SettingsPorts ports;
    ports.store = &store;
    zk::settings::TfrmSettings main(ports);
    // If start-up ends the window, no screenshot is taken and the program exits with 1.
    if (!main.FormCreate())
        return 1;
    // Row 1 of the list is selected so the main screenshot shows a selected task.
    main.findChild<QTreeView*>(QStringLiteral("lstProcesses"))
        ->setCurrentIndex(
            main.findChild<QTreeView*>(QStringLiteral("lstProcesses"))->model()->index(1, 0));
    // Status lines are fed through SystemExecuteMacro as MESSAGE macros, so the status bar and the
    // recent-messages window both have content.
    for (const char* line : {"(12/13/2026 6:30:00 PM): Zentrik Launcher started.",
                             "Task started: Backup documents", "Task ended: Backup documents"})
        main.SystemExecuteMacro(std::string("MESSAGE: ") + line);

    bool ok = save(main, folder, "main");
    // ok is combined with &= so every window is still captured after a failure, and the exit code
    // is 1 if any capture failed.
    ok &= save(*main.recentMessages(), folder, "recent-messages");
    ok &= save(*main.findChild<QWidget*>(QStringLiteral("TfrmPrefs")), folder, "preferences");
    ok &= save(*main.findChild<QWidget*>(QStringLiteral("TfrmGetTaskFile")), folder,
               "task-file-chooser");
    ok &= save(*main.findChild<QWidget*>(QStringLiteral("TfrmAbout")), folder, "about");
    main.FormDestroy();
    return ok ? 0 : 1;
}
