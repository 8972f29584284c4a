// The main window against a real launcher on a private bus: start-up
// choices, the edits of the task file, the launcher's reports, the
// preferences. Message boxes and file dialogs are answered by name.
#include "settings/SettingsGuiSupport.h"
#include "settings/TfrmPrefs.h"
#include "settings/TfrmRecentMessages.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace zk::settings::testing {
namespace {

using e2e::waitUntil;

// Answers a message box the way a user does, by clicking the given standard button rather than
// closing the box.
void press(QWidget* box, QMessageBox::StandardButton button) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_TRUE(message);
    message->button(button)->click();
}

// An empty task-file preference falls back to the default file that writeTasks wrote; no modal
// window may open, and the preference is then set to that path.
TEST_F(SettingsWindowTest, StartsWithTheDefaultTaskFileWithoutAsking) {
    writeTasks(
        {{.name = "Backup"}, {.name = "Mail", .triggers = Trigger::Hotkey, .hotkey = "%^k"}});
    ZKPreferences prefs(store(), true);
    prefs.TaskFile = "";
    prefs.Save();
    ModalAnswers answers;
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(answers.unexpected().isEmpty()) << answers.unexpected().join(',').toStdString();
    EXPECT_EQ(ZKPreferences(store(), true).TaskFile, taskFile());
    EXPECT_EQ(list()->model()->rowCount(), 2);
    // Column 1 shows the hotkey as text, and column 2 reads N/A for this hotkey-only task.
    EXPECT_EQ(cell("Mail", 1), "Ctrl+Alt+K");
    EXPECT_EQ(cell("Mail", 2), "N/A");
    EXPECT_EQ(cell("Backup", 5), "Active");
    EXPECT_EQ(window->windowTitle(), "Zentrik4 Settings");
    EXPECT_EQ(panel(0), "Scan: Every 1 seconds");
    // Descending by name at start.
    EXPECT_EQ(rowOf("Mail"), 0);
}

// With neither a stored nor a default task file, the chooser opens: cancelling it ends start-up
// after a message, and choosing New creates the file.
TEST_F(SettingsWindowTest, WithoutATaskFileTheChooserDecides) {
    ZKPreferences prefs(store(), true);
    prefs.TaskFile = "";
    prefs.Save();
    {
        ModalAnswers answers;
        answers.expect("TfrmGetTaskFile", [](QWidget* chooser) {
            chooser->findChild<QPushButton*>("comCancel")->click();
        });
        QString message;
        answers.expect("NoTaskFileMessage", [&](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            press(box, QMessageBox::Ok);
        });
        // openWindow returns false because FormCreate ended start-up once the message was
        // answered.
        EXPECT_FALSE(openWindow());
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(message,
                  "Zentrik cannot start without an active task file.  Zentrik will close.");
    }
    // The ended window is dropped here so that the second openWindow builds a fresh one.
    window.reset();

    // Creating a new file: an empty task list, remembered as the task file.
    const std::string created = dataFolder() + "new.zkd";
    ModalAnswers answers;
    answers.expect("TfrmGetTaskFile", [](QWidget* chooser) {
        // The click is deferred so this answer returns first and the answerer can then meet the
        // file dialog that New opens while the chooser is still up.
        QTimer::singleShot(0, chooser->findChild<QPushButton*>("comNew"), &QPushButton::click);
    });
    answers.expect("opgGet", [&](QWidget* dialog) { chooseFile(dialog, created); });
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(ZKPreferences(store(), true).TaskFile, created);
    EXPECT_EQ(list()->model()->rowCount(), 0);
    std::ifstream in(created);
    std::string first;
    std::getline(in, first);
    // The new file holds no tasks but still starts with the task-list header.
    EXPECT_EQ(first.substr(0, 10), "__ZKTLST__");
}

TEST_F(SettingsWindowTest, EditsReachTheFileAndTheRunningLauncher) {
    writeTasks({{.name = "Backup"}, {.name = "Backup (1)"}, {.name = "Mail"}});
    startLauncherAndWait();
    ASSERT_TRUE(openWindow());
    // The launcher clears the SettingsChange flag once it has reloaded the file, so waiting for
    // the flag to drop shows that the edit reached the running launcher.
    auto launcherReloaded = [&] {
        return waitUntil(
            [&] { return !ZKPreferences(store(), true).GetFlag(ZKFlag::SettingsChange); });
    };

    select("Backup");
    trigger("mnuClone");
    // Cloning Backup yields Backup (2), since Backup (1) is already taken, and the clone starts
    // inactive.
    ASSERT_TRUE(readTasks()->taskNamed("Backup (2)"));
    EXPECT_FALSE(readTasks()->taskNamed("Backup (2)")->Active);
    EXPECT_EQ(cell("Backup (2)", 5), "Inactive");
    EXPECT_TRUE(launcherReloaded());

    select("Mail");
    // mnuStatus switches the selected active task to inactive, both in the file and in the list.
    trigger("mnuStatus");
    EXPECT_FALSE(readTasks()->taskNamed("Mail")->Active);
    EXPECT_EQ(cell("Mail", 5), "Inactive");
    EXPECT_TRUE(launcherReloaded());

    // Rename in place; a name another task has is refused.
    ModalAnswers answers;
    answers.expect("RenameRefused", [](QWidget* box) { press(box, QMessageBox::Ok); });
    // Renames through the list's own editor: edit() opens it on the current cell, and Return
    // commits the text.
    auto rename = [&](const QString& from, const QString& to) {
        select(from);
        list()->edit(list()->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(list()->indexWidget(list()->currentIndex()));
        ASSERT_TRUE(editor);
        editor->setText(to);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // Backup already exists, so "backup" is refused because the name check ignores case, and Mail
    // keeps its name.
    rename("Mail", "backup");
    QTRY_VERIFY(answers.allAnswered());
    EXPECT_TRUE(readTasks()->taskNamed("Mail"));
    rename("Mail", "Post");
    QTRY_VERIFY(readTasks()->taskNamed("Post"));
    EXPECT_EQ(rowOf("Mail"), -1);
    EXPECT_TRUE(launcherReloaded());

    // The delete question is queued before the action is triggered, since the answerer takes
    // windows only in the queued order.
    answers.expect("DeleteQuestion", [](QWidget* box) { press(box, QMessageBox::Yes); });
    select("Backup (1)");
    trigger("mnuDeleteTask");
    EXPECT_EQ(readTasks()->IndexOfName("Backup (1)"), -1);
    EXPECT_EQ(rowOf("Backup (1)"), -1);
    EXPECT_TRUE(launcherReloaded());
    EXPECT_TRUE(answers.unexpected().isEmpty()) << answers.unexpected().join(',').toStdString();
    // The lock is free again.
    EXPECT_EQ(TaskFileLock::Attempt::Taken, RegistryTaskFileLock(store()).tryTake());
}

// The filter MAIL matches "Check mail" and "Mail archive", ignoring case; a refresh keeps both the
// filtered rows and the selected row.
TEST_F(SettingsWindowTest, TheFilterAndTheSelectionSurviveRefreshes) {
    writeTasks({{.name = "Backup"}, {.name = "Check mail"}, {.name = "Mail archive"}});
    ASSERT_TRUE(openWindow());
    QTest::keyClicks(find<QLineEdit>("edtFilter"), "MAIL");
    EXPECT_EQ(list()->model()->rowCount(), 2);
    EXPECT_EQ(rowOf("Backup"), -1);
    select("Mail archive");
    trigger("itmRefreshNow");
    EXPECT_EQ(list()->model()->rowCount(), 2);
    ASSERT_EQ(list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list()->selectionModel()->selectedRows().front().data().toString(), "Mail archive");
    // Commands act on what is shown and selected.
    trigger("mnuClone");
    EXPECT_TRUE(readTasks()->taskNamed("Mail archive (1)"));
    // The clone "Mail archive (1)" also matches the filter, which gives 3 rows, while the
    // selection stays on the original.
    EXPECT_EQ(list()->model()->rowCount(), 3);
    EXPECT_EQ(list()->selectionModel()->selectedRows().front().data().toString(), "Mail archive");
}

// A child process holds the task-file lock through its own store connection until the parent
// closes the release pipe; the edit must then leave the file untouched and report the lock in the
// status bar.
TEST_F(SettingsWindowTest, AnEditMeetingALockHeldElsewhereChangesNothingAndSaysSo) {
    writeTasks({{.name = "Backup"}});
    ASSERT_TRUE(openWindow());
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    // The child writes '1' on the ready pipe once it has taken the lock, then blocks reading the
    // release pipe.
    if (holder == 0) {
        ::close(release[1]); // so that the parent closing its end is seen
        SqliteRegistryStore other(SqliteRegistryStore::defaultPath());
        RegistryTaskFileLock lock(other);
        const char taken = lock.tryTake() == TaskFileLock::Attempt::Taken ? '1' : '0';
        [[maybe_unused]] auto w = ::write(ready[1], &taken, 1);
        char byte;
        [[maybe_unused]] auto r = ::read(release[0], &byte, 1);
        ::_exit(0);
    }
    // Reading from ready blocks until the child has tried the lock, so the clone below meets it
    // held.
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, '1');
    select("Backup");
    trigger("mnuClone");
    EXPECT_EQ(readTasks()->Count(), 1);
    EXPECT_TRUE(panel(1).contains("in use")) << panel(1).toStdString();
    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
}

// A launcher process really runs a task with a 2-second pause, and the window follows its reports:
// Running and Stop while the task runs, then Active again and an ended message.
TEST_F(SettingsWindowTest, ReportsOfARealLauncherRunningATask) {
    writeTasks({{.name = "Long", .steps = {"PAUSE: 2 seconds"}}, {.name = "Other"}});
    startLauncherAndWait();
    ASSERT_TRUE(openWindow());
    select("Long");
    // Run is the launch action's text while the selected task is not running.
    EXPECT_EQ(action("comLaunch")->text(), "Run");
    trigger("comLaunch");
    // "TASKSTART: " refreshes the row from the running marks.
    QTRY_COMPARE_WITH_TIMEOUT(cell("Long", 5), QString("Running"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(action("comLaunch")->text(), QString("Stop"), 5000);
    // "MESSAGE: " lines reach the status bar and the recent messages.
    const MessageStore& messages = window->recentMessages()->messages();
    QTRY_VERIFY_WITH_TIMEOUT(panel(1).contains("Task started: Long"), 10000);
    // "UPDATE" after the run was cleaned up reloads the list.
    QTRY_COMPARE_WITH_TIMEOUT(cell("Long", 5), QString("Active"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(messages.lines().begin(), messages.lines().end(),
                    [](const std::string& line) { return line == "Task ended: Long"; }),
        10000);
}

TEST_F(SettingsWindowTest, MacroMatchingAndTheMessageLimit) {
    writeTasks({{.name = "Backup"}});
    ASSERT_TRUE(openWindow());
    window->SystemExecuteMacro("MESSAGE: abc");
    EXPECT_EQ(panel(1), "abc");
    // A message containing UPDATE also reloads the list.
    writeTasks({{.name = "Backup"}, {.name = "Added"}});
    // The file gains Added before the UPDATE message, so the reload is what makes that row appear.
    window->SystemExecuteMacro("MESSAGE: please UPDATE");
    EXPECT_GE(rowOf("Added"), 0);
    for (int i = 1; i <= 60; ++i)
        window->SystemExecuteMacro("MESSAGE: line " + std::to_string(i));
    const auto* text = window->recentMessages()->findChild<QPlainTextEdit*>("memMessages");
    const QStringList lines = text->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.front(), "line 10");
    EXPECT_EQ(lines.back(), "line 60");
}

// The scan-time field clamps typed values to 120 and keeps the slider in step; OK stores the
// preferences and raises PrefsChanged, which the launcher clears after reloading.
TEST_F(SettingsWindowTest, PreferencesOkRaisesPrefsChangedAndTheLauncherReloads) {
    writeTasks({{.name = "Backup"}});
    startLauncherAndWait();
    ASSERT_TRUE(openWindow());
    ModalAnswers answers;
    answers.expect("TfrmPrefs", [](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>("edtScanTime");
        field->clear();
        QTest::keyClicks(field, "150");
        EXPECT_EQ(field->text(), "120");
        EXPECT_EQ(dialog->findChild<QSlider*>("tbrScanTime")->value(), 120);
        field->clear();
        QTest::keyClicks(field, "7");
        EXPECT_EQ(dialog->findChild<QSlider*>("tbrScanTime")->value(), 7);
        // OK is clicked from a deferred call so this answer returns before the dialog closes.
        QTimer::singleShot(0, dialog->findChild<QPushButton*>("comOK"), &QPushButton::click);
    });
    trigger("GeneralPreferences1");
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_TRUE(answers.unexpected().isEmpty()) << answers.unexpected().join(',').toStdString();
    EXPECT_EQ(panel(0), "Scan: Every 7 seconds");
    const ZKPreferences stored(store(), true);
    EXPECT_EQ(stored.ScanTime, 7);
    // SoundToPlay and ShowPrompt were not edited, so these are the values OK stores for them.
    EXPECT_EQ(stored.SoundToPlay, "0");
    EXPECT_FALSE(stored.ShowPrompt);
    EXPECT_TRUE(
        waitUntil([&] { return !ZKPreferences(store(), true).GetFlag(ZKFlag::PrefsChanged); }));
}

// FormDestroy runs the exit step that writes the window state: the hidden status bar, the
// still-shown toolbar and the cleared FirstRun.
TEST_F(SettingsWindowTest, TheExitStepStoresTheWindowState) {
    writeTasks({{.name = "Backup"}});
    ASSERT_TRUE(openWindow());
    trigger("itmStatusbar");
    EXPECT_FALSE(find<QWidget>("stbStatusBar")->isVisible());
    window->FormDestroy();
    window.reset();
    const ZKPreferences stored(store(), true);
    EXPECT_FALSE(stored.ShowStatusbar);
    EXPECT_TRUE(stored.ShowToolbar);
    EXPECT_FALSE(stored.FirstRun);
}

} // namespace
} // namespace zk::settings::testing
