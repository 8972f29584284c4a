// The script editor's windows on the display that scripts/test-env provides: the start-up
// with a script, the window places in the registry, debugging a recursive Function, the object
// browser, saving, and the automation objects of the registered library.
#include "automation/Registration.h"
#include "automation/RegistryObjectCreator.h"
#include "automation/ServerClasses.h"
#include "ide/ScriptEditor.h"
#include "ide/TBasicEngineControl.h"
#include "ide/TfrmBrowser.h"
#include "ide/TfrmZentrikIDE.h"
#include "ide/core/IdeRegistry.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/TaskRecord.h"
#include "taskmodel/ZKTask.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace zk::ide {
namespace {

namespace fs = std::filesystem;

// Waits for `done`, giving the event loop its turns; generous, for a loaded machine.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    return QTest::qWaitFor(done, ms);
}

// The file is read in binary so that CRLF endings survive for exact comparisons.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers the next modal dialog once it shows: `answer` gets it and must close it.
void answerNextDialog(std::function<void(QWidget*)> answer) {
    // The timer is created on the heap because this function returns before the dialog opens. The
    // modal call then blocks, and the timer fires inside the dialog's event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The timer is stopped and scheduled for deletion before answer runs. So it answers
            // one dialog only, even if answer opens another.
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start(20);
}

class IdeWindowTest : public ::testing::Test {
protected:
    // The folder is named after the current test, so tests never share a store. The members start
    // in declaration order (dir, store, registry), and prepare empties the folder before the store
    // opens its file there.
    IdeWindowTest()
        : dir(fs::temp_directory_path() /
              ("ide-window-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store(prepare(dir)), registry(store) {
        // Defaults.bas would run a script at every start: only the tests that want it tick it.
        registry.writeBool("Defaults", "LoadDefaults", false);
    }
    ~IdeWindowTest() override {
        if (window) {
            // A pending save question would block the close, so the changed flag is cleared. The
            // wait then lets any running script end before the window is destroyed.
            window->engine()->SetChanged(false); // no question about saving
            window->close();
            waitFor([&] { return window->engine()->Run() == 0; });
        }
        window.reset();
        fs::remove_all(dir);
    }

    static std::string prepare(const fs::path& folder) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        return (folder / "registry.sqlite").string();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string writeScript(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // This replaces any window already open. The arguments act as the command line, and objects
    // may be null when a test needs no automation objects.
    TfrmZentrikIDE& open(QStringList arguments = {}, om::ObjectCreator* objects = nullptr) {
        IdeEnvironment env;
        env.store = &store;
        env.objects = objects;
        env.programFolder = std::string(ZK_BIN_DIR) + "/";
        env.arguments = std::move(arguments);
        window = std::make_unique<TfrmZentrikIDE>(std::move(env));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The start-up sequence has run once the browser exists.
        EXPECT_TRUE(waitFor([&] { return window->browser() != nullptr; }));
        return *window;
    }

    void command(const char* name) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        // The checks stop the test when an action is missing or disabled, so the trigger is never
        // a silent no-op.
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    TBasicEngineControl& engine() { return *window->engine(); }

    // The innermost frame's line once the run has stopped.
    int stoppedLine() {
        EXPECT_TRUE(waitFor([&] { return engine().isStopped(); })) << "the run did not stop";
        // The front of the call stack is the innermost frame. An empty stack gives 0.
        const auto stack = engine().control().CallStack();
        return stack.empty() ? 0 : stack.front().line;
    }

    // The line is counted from 1 here, while the editor counts from 0.
    void placeCaret(int line) { engine().editor()->setCursorPosition(line - 1, 0); }

    QString local(int frame, const char* name) {
        // lstCallStack has one top-level item per frame, with frame 0 the innermost, and one child
        // per local: the name in column 0 and the value in column 1. A missing frame or name gives
        // an empty string.
        auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("lstCallStack"));
        QTreeWidgetItem* top = tree->topLevelItem(frame);
        if (!top)
            return {};
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == QLatin1String(name))
                return top->child(i)->text(1);
        return {};
    }

    fs::path dir;
    SqliteRegistryStore store;
    IdeRegistry registry;
    std::unique_ptr<TfrmZentrikIDE> window;
};

TEST_F(IdeWindowTest, StartedWithAQuotedPathOpensTheScript) {
    const std::string file = writeScript("with blank.bas", "Sub Main\n  x = 1\nEnd Sub\n");
    // The path is passed inside double quotes, and the test expects them stripped.
    open({QStringLiteral("\"%1\"").arg(QString::fromStdString(file))});
    EXPECT_EQ(engine().FileName().toStdString(), file);
    EXPECT_EQ(engine().Code(), QStringLiteral("Sub Main\n  x = 1\nEnd Sub\n"));
    EXPECT_FALSE(engine().Changed());
}

TEST_F(IdeWindowTest, WithoutAStoredStateTheWindowIsNormalCentredAndSixHundredByFourHundred) {
    // A script that does not exist is passed, and the window starts untitled. An untitled file
    // name begins with '?'.
    open({QStringLiteral("/no/such/script.bas")}); // ignored
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(window->isMaximized());
    const QPoint centre = window->screen()->availableGeometry().center();
    // The check allows 60 pixels of slack around the screen's centre.
    EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 60);
    EXPECT_TRUE(engine().FileName().startsWith(QLatin1Char('?')));
}

TEST_F(IdeWindowTest, ClosingWhileMinimisedWritesStateOneAndKeepsThePlace) {
    registry.writeInteger("Window", "Top", 40);
    registry.writeInteger("Window", "Left", 50);
    registry.writeInteger("Window", "Height", 300);
    registry.writeInteger("Window", "Width", 500);
    // The stored state is 0. Closing while minimised must change it to 1 and keep the stored
    // normal place, not write the minimised geometry.
    registry.writeInteger("Window", "State", 0);
    open();
    window->showMinimized();
    ASSERT_TRUE(waitFor([&] { return window->isMinimized(); }));
    window->close();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(registry.readInteger("Window", "State"), 1);
    EXPECT_EQ(registry.readInteger("Window", "Top"), 40);
    EXPECT_EQ(registry.readInteger("Window", "Left"), 50);
    EXPECT_EQ(registry.readInteger("Window", "Height"), 300);
    EXPECT_EQ(registry.readInteger("Window", "Width"), 500);
    EXPECT_EQ(registry.readBool("Defaults", "LoadDefaults"), false);
    EXPECT_TRUE(registry.readInteger("Browser", "Width"));
}

// Breakpoints, stepping into, out of and over a call, the call stack of a recursive Function
// with each frame's locals, a watch at each stop, and the immediate window changing a local
// that the run then goes on with.
TEST_F(IdeWindowTest, DebuggingARecursiveFunction) {
    const std::string out = path("result.txt");
    const std::string file = writeScript("fact.bas", "Function Twice(n)\n"              // 1
                                                     "    Twice = n * 2\n"              // 2
                                                     "End Function\n"                   // 3
                                                     "\n"                               // 4
                                                     "Function Fact(n)\n"               // 5
                                                     "    If n <= 1 Then\n"             // 6
                                                     "        Fact = 1\n"               // 7
                                                     "    Else\n"                       // 8
                                                     "        Fact = n * Fact(n - 1)\n" // 9
                                                     "    End If\n"                     // 10
                                                     "End Function\n"                   // 11
                                                     "\n"                               // 12
                                                     "Sub Main\n"                       // 13
                                                     "    Dim a, r\n"                   // 14
                                                     "    a = 3\n"                      // 15
                                                     "    a = Twice(a)\n"               // 16
                                                     "    r = Fact(a)\n"                // 17
                                                     "    Open \"" +
                                                         out +
                                                         "\" For Output As #1\n" // 18
                                                         "    Print #1, r\n"     // 19
                                                         "    Close #1\n"        // 20
                                                         "End Sub\n");
    open({QString::fromStdString(file)});
    auto* watch = window->findChild<QLineEdit*>(QStringLiteral("edtWatch"));
    watch->setText(QStringLiteral("a * 10"));
    QTest::keyClick(watch, Qt::Key_Return);
    auto* watches = window->findChild<QTreeWidget*>(QStringLiteral("lstWatches"));
    auto watchValue = [&] {
        return watches->topLevelItemCount() ? watches->topLevelItem(0)->text(1) : QString();
    };

    engine().editor()->toggleBreakpointAt(16);
    command("itmStart");
    EXPECT_EQ(stoppedLine(), 16);
    EXPECT_TRUE(waitFor([&] { return local(0, "a") == QStringLiteral("3"); }));
    EXPECT_TRUE(waitFor([&] { return watchValue() == QStringLiteral("30"); }))
        << watchValue().toStdString();

    auto* immediate = window->findChild<QLineEdit*>(QStringLiteral("edtImmediate"));
    immediate->setText(QStringLiteral("a = 4"));
    QTest::keyClick(immediate, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return local(0, "a") == QStringLiteral("4"); }));

    command("itmStepInto");
    EXPECT_TRUE(waitFor([&] { return !engine().isStopped() || stoppedLine() == 2; }));
    EXPECT_EQ(stoppedLine(), 2);
    // The stack holds two frames, Twice and Main.
    EXPECT_EQ(engine().control().CallStack().size(), 2u);
    EXPECT_TRUE(waitFor([&] { return local(0, "n") == QStringLiteral("4"); }));

    command("itmStepOut");
    EXPECT_TRUE(waitFor([&] { return engine().isStopped() && stoppedLine() == 17; }));
    EXPECT_TRUE(waitFor([&] { return local(0, "a") == QStringLiteral("8"); }));
    EXPECT_TRUE(waitFor([&] { return watchValue() == QStringLiteral("80"); }));

    // Stepping over the call still stops at a breakpoint inside it: deep in the recursion.
    engine().editor()->toggleBreakpointAt(7);
    command("itmStepOver");
    EXPECT_TRUE(waitFor([&] { return engine().isStopped() && stoppedLine() == 7; }));
    const auto stack = engine().control().CallStack();
    // Index 0 is Fact(1) and index 7 is Fact(8), so locals 0, 1 and 7 show n as 1, 2 and 8.
    ASSERT_EQ(stack.size(), 9u); // Fact(8) ... Fact(1) and Main
    for (size_t i = 0; i + 1 < stack.size(); ++i)
        EXPECT_EQ(stack[i].procedure, "Fact");
    EXPECT_EQ(stack.back().procedure, "Main");
    EXPECT_TRUE(waitFor([&] { return local(0, "n") == QStringLiteral("1"); }));
    EXPECT_EQ(local(1, "n"), QStringLiteral("2"));
    EXPECT_EQ(local(7, "n"), QStringLiteral("8"));

    engine().editor()->toggleBreakpointAt(7);
    command("itmStart"); // goes on
    ASSERT_TRUE(waitFor([&] { return engine().Run() == 0; }));
    // The expected file holds the number with a space on each side and a CRLF line end.
    EXPECT_EQ(readFile(out), " 40320 \r\n"); // 8!, from the a that the immediate window set
}

TEST_F(IdeWindowTest, BreakpointsMoveWithTheirLinesAndComeBackWithTheirFile) {
    const std::string file =
        writeScript("keep.bas", "Sub Main\n    a = 1\n    a = 2\n    a = 3\nEnd Sub\n");
    open({QString::fromStdString(file)});
    engine().editor()->toggleBreakpointAt(3);
    engine().editor()->insertAt(QStringLiteral("' a new first line\n"), 0, 0);
    EXPECT_EQ(engine().editor()->breakpointLines(), std::set<int>{4});
    command("mnuSave");
    window->close();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    window.reset();

    open({QString::fromStdString(file)});
    EXPECT_EQ(engine().editor()->breakpointLines(), std::set<int>{4});
    command("itmStart");
    EXPECT_EQ(stoppedLine(), 4);
    command("itmStart");
    EXPECT_TRUE(waitFor([&] { return engine().Run() == 0; }));
}

TEST_F(IdeWindowTest, AWatchSetToStopWhenItChangesStopsTheRunAndIsShown) {
    open();
    engine().SetCode(QStringLiteral("Sub Main\n    Dim i, total\n    For i = 1 To 3\n"
                                    "        total = total + i\n    Next\nEnd Sub\n"));
    window->findChild<QCheckBox*>(QStringLiteral("chkStopOnChange"))->setChecked(true);
    auto* watch = window->findChild<QLineEdit*>(QStringLiteral("edtWatch"));
    watch->setText(QStringLiteral("total"));
    QTest::keyClick(watch, Qt::Key_Return);
    command("itmStart");
    EXPECT_EQ(stoppedLine(), 5);
    auto* watches = window->findChild<QTreeWidget*>(QStringLiteral("lstWatches"));
    EXPECT_TRUE(waitFor([&] {
        return watches->currentItem() && watches->currentItem()->text(1) == QStringLiteral("1");
    }));
    command("itmEnd");
    EXPECT_TRUE(waitFor([&] { return engine().Run() == 0; }));
}

TEST_F(IdeWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
    open();
    engine().SetCode(QStringLiteral("Sub Main\nEnd Sub\n"));
    answerNextDialog([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        box->button(QMessageBox::Cancel)->click();
    });
    // The question runs modally inside close(). So once close() returns, the Cancel answer has
    // been given and the window is still shown.
    window->close();
    EXPECT_TRUE(window->isVisible());
    answerNextDialog([](QWidget* modal) {
        // No closes the window without saving.
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
    });
    window->close();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

TEST_F(IdeWindowTest, AConditionalBreakpointStopsOnlyWhereItsConditionHolds) {
    open();
    engine().SetCode(QStringLiteral("Sub Main\n    Dim i, total\n    For i = 1 To 5\n"
                                    "        total = total + i\n    Next\nEnd Sub\n"));
    engine().editor()->toggleBreakpointAt(4);
    engine().setBreakpointCondition(4, QStringLiteral("i = 3"));
    // The condition goes with its breakpoint when lines move.
    engine().editor()->insertAt(QStringLiteral("' counts\n"), 0, 0);
    command("itmStart");
    EXPECT_EQ(stoppedLine(), 5);
    EXPECT_TRUE(waitFor([&] { return local(0, "i") == QStringLiteral("3"); }));
    command("itmStart");
    EXPECT_TRUE(waitFor([&] { return engine().Run() == 0; }));
}

TEST_F(IdeWindowTest, RunToCursorStartsAndStopsAtTheCaretsLine) {
    const std::string file = writeScript("loop.bas", "Sub Main\n"
                                                     "    Dim i, total\n"
                                                     "    For i = 1 To 10\n"
                                                     "        total = total + i\n"
                                                     "    Next\n"
                                                     "    total = total * 2\n"
                                                     "End Sub\n");
    open({QString::fromStdString(file)});
    placeCaret(6);
    command("itmRunToCursor");
    EXPECT_EQ(stoppedLine(), 6);
    EXPECT_TRUE(waitFor([&] { return local(0, "total") == QStringLiteral("55"); }));
    command("itmStart");
    EXPECT_TRUE(waitFor([&] { return engine().Run() == 0; }));
}

TEST_F(IdeWindowTest, EndStopsAnEndlessLoop) {
    open();
    engine().SetCode(QStringLiteral("Sub Main\n    Do\n        x = x + 1\n    Loop\nEnd Sub\n"));
    command("itmStart");
    // Run() is nonzero while a script runs. It stays nonzero after 200 ms because the loop has no
    // exit, and End brings it back to 0.
    ASSERT_TRUE(waitFor([&] { return engine().Run() != 0; }));
    QTest::qWait(200); // it is well inside the loop
    EXPECT_NE(engine().Run(), 0);
    command("itmEnd");
    EXPECT_TRUE(waitFor([&] { return engine().Run() == 0; }));
}

TEST_F(IdeWindowTest, BrowserInsertsObjectDotMemberOverTheSelectionAndNothingForAGroup) {
    open();
    engine().SetCode(QStringLiteral("abc XYZ def"));
    // The selection covers "XYZ": 3 characters from offset 4.
    engine().SetSelStart(4);
    engine().SetSelLength(3);
    auto* tree = window->browser()->findChild<QTreeWidget*>(QStringLiteral("treeObjects"));
    ASSERT_TRUE(tree);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* task = tree->topLevelItem(0);
    ASSERT_EQ(task->text(0), QStringLiteral("CurrentTask"));
    QTreeWidgetItem* group = task->child(0);
    ASSERT_GT(group->childCount(), 0);

    // Inserting while a group is selected leaves the code unchanged.
    tree->setCurrentItem(group);
    window->browser()->findChild<QAction*>(QStringLiteral("tbInsert"))->trigger();
    EXPECT_EQ(engine().Code(), QStringLiteral("abc XYZ def"));

    QTreeWidgetItem* member = group->child(0);
    const QString inserted = QStringLiteral("CurrentTask.") + member->text(0);
    tree->setCurrentItem(member);
    // A double-click on a member replaces the selection with "CurrentTask.Member". The caret ends
    // just after the inserted text, with nothing selected.
    emit tree->itemDoubleClicked(member, 0);
    EXPECT_EQ(engine().Code(), QStringLiteral("abc ") + inserted + QStringLiteral(" def"));
    EXPECT_EQ(engine().SelStart(), 4 + inserted.size());
    EXPECT_EQ(engine().SelLength(), 0);
}

TEST_F(IdeWindowTest, SaveOnAnUntitledScriptAsksForANameAndSaveAsThenStartsInItsFolder) {
    open();
    const fs::path folder = dir / "scripts";
    fs::create_directories(folder);
    // The code has CRLF and no final newline. The saved file must match it byte for byte.
    engine().SetCode(QStringLiteral("Sub Main\r\nEnd Sub")); // written exactly, nothing added
    bool asked = false;
    answerNextDialog([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        // The test expects the Save dialog to carry the objectName dlgFileSave.
        asked = dialog->objectName() == QStringLiteral("dlgFileSave");
        dialog->selectFile(QString::fromStdString((folder / "first.bas").string()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    command("mnuSave");
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFile(folder / "first.bas"), "Sub Main\r\nEnd Sub");
    EXPECT_EQ(engine().FileName().toStdString(), (folder / "first.bas").string());
    EXPECT_FALSE(engine().Changed());
    // Saving records the file under LastMacroFile. The Save As dialog is then expected to open in
    // that file's folder.
    EXPECT_EQ(registry.readText("Defaults", "LastMacroFile"), (folder / "first.bas").string());

    QString startedIn;
    answerNextDialog([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        startedIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    command("mnuSaveAs");
    EXPECT_EQ(startedIn.toStdString(), folder.string());
}

// The IDE attaches the registered library's objects as a SCRIPT step does: a script reads the
// task that its host handed to CurrentTask.
TEST_F(IdeWindowTest, AScriptReadsTheTaskHandedToCurrentTask) {
    // The library is registered in this test's store, and RegistryObjectCreator loads it through
    // dlopen when the window attaches its objects.
    ASSERT_TRUE(automation::registerServer(store, automation::typeLibrary(), ZK_ZKOLE_LIBRARY));
    DlopenSharedLibraries libraries;
    automation::RegistryObjectCreator creator(store, libraries);
    const std::string out = path("name.txt");
    const std::string file =
        writeScript("task.bas", "Sub Main\n    Open \"" + out +
                                    "\" For Output As #1\n    Print #1, CurrentTask.TaskName & "
                                    "\"/\" & CurrentTask.StepCount\n    Close #1\nEnd Sub\n");
    open({QString::fromStdString(file)}, &creator);
    ASSERT_TRUE(window->automationObjects().task);
    ZKTask task;
    task.TaskName = "Handed Over";
    task.Steps = {"PAUSE: 1", "PAUSE: 2"};
    // The task is serialised by taskDataText and put into the TaskData property by dispatch id, as
    // a host would do. The script then prints the name and step count, "Handed Over/2".
    std::vector<om::Variant> args{taskDataText(task)};
    int32_t dispid = 0;
    const auto& object = window->automationObjects().task;
    ASSERT_TRUE(om::succeeded(object->GetIDsOfNames("TaskData", dispid)));
    om::ErrorInfo error;
    ASSERT_TRUE(
        om::succeeded(object->Invoke(dispid, om::kInvokePropertyPut, args, nullptr, &error)));

    command("itmStart");
    ASSERT_TRUE(waitFor([&] { return engine().Run() == 0 && fs::exists(out); }));
    EXPECT_EQ(readFile(out), "Handed Over/2\r\n");
}

TEST_F(IdeWindowTest, CompileErrorsAreMarkedWhileTyping) {
    open();
    engine().SetCode(QStringLiteral("Sub Main\n    x = (1 +\nEnd Sub\n"));
    EXPECT_TRUE(waitFor([&] { return engine().editor()->errorLine() == 2; }));
    auto* problems = window->findChild<QListWidget*>(QStringLiteral("lstProblems"));
    EXPECT_EQ(problems->count(), 1);
    engine().SetCode(QStringLiteral("Sub Main\n    x = (1 + 2)\nEnd Sub\n"));
    EXPECT_TRUE(waitFor([&] { return engine().editor()->errorLine() == 0; }));
    EXPECT_EQ(problems->count(), 0);
}

} // namespace
} // namespace zk::ide

int main(int argc, char** argv) {
    // Listing the tests at build time needs no display.
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
