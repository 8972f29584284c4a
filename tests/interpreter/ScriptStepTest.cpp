// SCRIPT steps with the real automation library: registered in a scratch registry store and
// loaded from its shared library, as the launcher loads it; the task file in a temp folder.
#include "RunFixture.h"
#include "automation/Registration.h"
#include "automation/RegistryObjectCreator.h"
#include "automation/ServerClasses.h"
#include "common/RegistryTaskFileLock.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/AtomicFile.h"

#include <fstream>
#include <thread>

namespace zk::testing {
namespace {

// Listed with the macro double in the constructor, so the status messages that statusSent reads
// back have a window to reach.
constexpr const char* kSettingsWindow = "TfrmSettings|Zentrik4 Settings";

class ScriptStepTest : public RunFixture {
protected:
    ScriptStepTest()
        : store((dir / "registry.sqlite").string()), fileLock(store), creator(store, libraries) {
        // Registers the automation server in the scratch store so the creator can find and load
        // its shared library. The orphan test removes this registration again.
        EXPECT_TRUE(automation::registerServer(store, automation::typeLibrary(), ZK_ZKOLE_LIBRARY));
        services.objects = &creator;
        macros.windows = {kSettingsWindow};
        // The task file lives in the fixture's folder; saveAndReload, storedTask and the lock
        // tests all work on this path.
        list.FileName = path("TASKS.ZKD");
        // Script write-back takes this lock. The lock tests hold a second lock object on the same
        // store to compete with it.
        list.FileLock = &fileLock;
    }

    std::string script(const std::string& name, const std::string& body) {
        std::ofstream(path(name)) << "Sub Main()\n" << body << "\nEnd Sub\n";
        return "SCRIPT: \"" + path(name) + "\"";
    }

    // Saves the list and loads it again, so that the tasks are as the launcher has them.
    TaskPtr saveAndReload(const std::string& name) {
        // The tests treat a false return from SaveToFile as a successful save.
        EXPECT_FALSE(list.SaveToFile());
        list.Clear();
        EXPECT_TRUE(list.LoadFromFile().ok());
        // The task returned belongs to the reloaded list. TaskPtrs obtained from addTask before
        // the reload no longer point at what runs.
        return list.taskNamed(name);
    }

    TaskPtr storedTask(const std::string& name) {
        // A separate list on the same file shows what is on disk, not what the fixture's list
        // holds in memory.
        ZKTaskList stored(list.FileName);
        EXPECT_TRUE(stored.LoadFromFile().ok());
        TaskPtr task = stored.taskNamed(name);
        EXPECT_TRUE(task) << name;
        return task;
    }

    // Matches by substring, since each sent message carries more than the status text itself.
    bool statusSent(const std::string& text) {
        for (const std::string& m : macros.Sent())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared in this order because fileLock and creator are built from store, and creator also
    // from libraries; members are initialised in declaration order.
    SqliteRegistryStore store;
    RegistryTaskFileLock fileLock;
    DlopenSharedLibraries libraries;
    automation::RegistryObjectCreator creator;
};

TEST_F(ScriptStepTest, TwoScriptsShareTheRunsChangesWhichAreSavedAtTheEnd) {
    // The first script appends a fourth step, and the second sees StepCount 4, so both scripts
    // work on the same task during the run. The file gets these changes only once the run is over,
    // after MAKEDIR, and with Running false.
    addTask("Twice",
            {script("first.bas", "CurrentTask.AppendTaskStep \"PAUSE: 0\""),
             script("second.bas", "CurrentTask.WindowName = \"steps=\" & CurrentTask.StepCount"),
             "MAKEDIR: \"" + path("after") + "\""});
    TaskPtr task = saveAndReload("Twice");
    runToEnd(task);

    EXPECT_TRUE(std::filesystem::exists(path("after")));
    TaskPtr stored = storedTask("Twice");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Steps.size(), 4u);
    EXPECT_EQ(stored->Steps[3], "PAUSE: 0");
    EXPECT_EQ(stored->WindowName, "steps=4");
    EXPECT_FALSE(stored->Running);
}

TEST_F(ScriptStepTest, ScriptThatSetsActiveToZeroStopsItsTask) {
    addTask("Stopper",
            {script("stop.bas", "CurrentTask.Active = 0"), "MAKEDIR: \"" + path("never") + "\""});
    // Once the script clears Active, the run stops before MAKEDIR and reports the stop both in the
    // log and as a status.
    runToEnd(saveAndReload("Stopper"));
    EXPECT_FALSE(std::filesystem::exists(path("never")));
    EXPECT_TRUE(log.Has("Step request task to stop.", kLogLauncherEvent));
    EXPECT_TRUE(statusSent("Task stopped programatically: Stopper"));
}

TEST_F(ScriptStepTest, ScriptThatDeletesEveryStepLeavesTheFileUnchanged) {
    // A task left with no steps is not written back. The file is compared byte for byte with its
    // content before the run.
    addTask("Emptied", {script("clear.bas", "CurrentTask.ClearSteps")});
    TaskPtr task = saveAndReload("Emptied");
    const std::string before = readWholeFile(list.FileName).value_or("");
    runToEnd(task);
    EXPECT_TRUE(log.Has("Couldn't write Script changes to task file.", kLogFailure));
    EXPECT_TRUE(statusSent("Couldn't write Script changes to task file."));
    EXPECT_EQ(readWholeFile(list.FileName).value_or(""), before);
}

TEST_F(ScriptStepTest, WriteBackKeepsTheFilesLaunchTimeAndTheActiveFlagOfAOnceOnlyTask) {
    TaskPtr task = addTask("Once", {script("once.bas", "CurrentTask.LaunchDate = \"1/1/2001\"\n"
                                                       "CurrentTask.WindowName = \"changed\"")});
    // Frequency 0 makes the task once-only: the case in which the write-back must keep the file's
    // Active flag.
    task->Frequency = 0;
    task->Active = true;
    task = saveAndReload("Once");
    const DateTime launch = task->LaunchDateTime;
    // Another program switches the task off in the file while it runs.
    {
        // Switches Active off in the file only, after the fixture's list has reloaded it, the way
        // another program would.
        ZKTaskList other(list.FileName);
        ASSERT_TRUE(other.LoadFromFile().ok());
        other.taskNamed("Once")->Active = false;
        ASSERT_FALSE(other.SaveToFile());
    }
    runToEnd(task);
    TaskPtr stored = storedTask("Once");
    ASSERT_TRUE(stored);
    // The script's window name is written, but the file's Active flag and launch time win over the
    // run's copy, which also discards the script's LaunchDate change.
    EXPECT_EQ(stored->WindowName, "changed");
    EXPECT_FALSE(stored->Active);
    EXPECT_EQ(stored->LaunchDateTime, launch);
}

TEST_F(ScriptStepTest, WriteBackWaitsForALockThatAnotherProgramHoldsForAWhile) {
    TaskPtr task = addTask("Patient", {script("p.bas", "CurrentTask.WindowName = \"waited\"")});
    task = saveAndReload("Patient");
    // A second lock on the same store, held the way another program would hold it.
    RegistryTaskFileLock other(store);
    ASSERT_NE(other.tryTake(), TaskFileLock::Attempt::Busy);
    // Releases after three seconds, while the write-back is still willing to wait.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3)); // a slow save elsewhere
        other.release();
    });
    runToEnd(task);
    holder.join();
    EXPECT_EQ(storedTask("Patient")->WindowName, "waited");
    EXPECT_FALSE(log.Has("Couldn't write Script changes", kLogFailure));
}

TEST_F(ScriptStepTest, WriteBackReportsALockThatStaysTaken) {
    TaskPtr task = addTask("Blocked", {script("b.bas", "CurrentTask.WindowName = \"lost\"")});
    task = saveAndReload("Blocked");
    RegistryTaskFileLock other(store);
    ASSERT_NE(other.tryTake(), TaskFileLock::Attempt::Busy);
    runToEnd(task);
    // Released only after the run has ended, so the write-back gives up and the script's change
    // never reaches the file.
    other.release();
    EXPECT_TRUE(log.Has("(!) Couldn't write Script changes to task file: " + list.FileName +
                            " stayed locked by another program",
                        kLogFailure));
    EXPECT_TRUE(statusSent("Couldn't write Script changes to task file."));
    EXPECT_EQ(storedTask("Blocked")->WindowName, "");
}

TEST_F(ScriptStepTest, WithoutTheRegisteredLibraryTheStepReportsThatItCannotCreateTheObjects) {
    // Without the registration the creator cannot make the script objects. The log spells it
    // "BASIC" and the status "Basic".
    ASSERT_TRUE(automation::unregisterServer(store, automation::typeLibrary()));
    addTask("Orphan", {script("any.bas", "")});
    runToEnd(saveAndReload("Orphan"));
    EXPECT_TRUE(log.Has("Could not create BASIC Extensions.", kLogFailure));
    EXPECT_TRUE(statusSent("Could not create Basic Extensions."));
    EXPECT_TRUE(statusSent("Task FAILED: Orphan"));
}

TEST_F(ScriptStepTest, ScriptErrorsAreReportedWithFileAndLineAndTheTaskGoesOn) {
    const std::string bad = script("bad.bas", "Dim x As Integer\nx = 1 / 0");
    addTask("Faulty", {bad, "MAKEDIR: \"" + path("went-on") + "\""});
    runToEnd(saveAndReload("Faulty"));
    EXPECT_TRUE(log.Has("bad.bas:3:", kLogFailure));
    EXPECT_TRUE(log.Has("Run-time error '11'", kLogFailure));
    EXPECT_TRUE(std::filesystem::exists(path("went-on")));
}

TEST_F(ScriptStepTest, AMissingScriptFileFailsTheStep) {
    addTask("Missing", {"SCRIPT: \"" + path("nowhere.bas") + "\""});
    runToEnd(saveAndReload("Missing"));
    EXPECT_TRUE(log.Has("nowhere.bas", kLogFailure));
    EXPECT_TRUE(statusSent("Task FAILED: Missing"));
}

TEST_F(ScriptStepTest, StepsSentByOtherProgramsNeverWriteBack) {
    // With this task name the run never writes back, so the file stays byte-identical even though
    // the script changed WindowName.
    addTask("Task Interpreter", {script("edit.bas", "CurrentTask.WindowName = \"x\"")});
    TaskPtr task = saveAndReload("Task Interpreter");
    const std::string before = readWholeFile(list.FileName).value_or("");
    runToEnd(task);
    EXPECT_EQ(readWholeFile(list.FileName).value_or(""), before);
}

} // namespace
} // namespace zk::testing
