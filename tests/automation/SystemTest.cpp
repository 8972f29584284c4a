// The System object: the task list of the user's task file, dial-up through a dialer
// double, the launcher request, the folders, and its members driven from a BASIC script.
#include "AutomationTestSupport.h"
#include "automation/TZKAction.h"
#include "automation/TZKSystem.h"
#include "basic/DispatchObject.h"
#include "basic/Engine.h"
#include "common/ZKPreferences.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/ZKTaskList.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace zk;
using namespace zk::automation;
using zk::test::call;

namespace {

// Checks the System automation object purely through late-bound calls by member name. Each test
// gets a fresh scratch folder and a SQLite registry whose saved preferences name the task file. It
// also gets services that hand the object a scripted dialer, a launcher program path that does not
// exist, and fixed folder texts. The shared dialer state is both the queue of dial results that
// tests fill and the record of dialer calls that they compare afterwards. The preferences are
// saved before the object is created, and tasks reach the task file only through writeTasks.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so one private bus serves every test in the process; a failed assertion here
        // stops only the SetUp of the current test.
        static zk::test::PrivateBus bus;
        ASSERT_TRUE(bus.started());
        // An empty scratch path would put the registry and the task file under the root folder.
        ASSERT_FALSE(scratch.path().empty());
        store = std::make_unique<SqliteRegistryStore>(scratch.path() + "/registry.sqlite");
        taskFile = scratch.path() + "/TASKS.ZKD";
        ZKPreferences preferences(*store, true);
        preferences.TaskFile = taskFile;
        // Save reports success with true, the opposite of SaveToFile in writeTasks.
        ASSERT_TRUE(preferences.Save());

        services.macros = &client;
        // A path to no program: RunTask is expected to return success even when no launcher
        // answers.
        services.launcherProgram = "/nonexistent/zentrik";
        services.store = store.get();
        // Every dialer the object asks for is built over the same shared state. Queued results are
        // therefore used up in call order, and calls are recorded across dialer instances.
        services.makeDialUp = [this] { return std::make_unique<zk::test::ScriptedDialUp>(dialer); };
        services.windowsDir = "/opt/zentrik/bin";
        services.systemDir = "/usr/lib";
        system = om::Ref<om::IDispatch>::adopt(TZKSystem::create(services));
    }

    void writeTasks(const std::vector<std::string>& names) {
        ZKTaskList list(taskFile);
        for (const std::string& name : names)
            list.AddTask()->TaskName = name;
        // SaveToFile returns false when the save succeeded.
        ASSERT_FALSE(list.SaveToFile());
    }

    zk::test::ScratchFolder scratch;
    std::unique_ptr<SqliteRegistryStore> store;
    std::string taskFile;
    SdBusMacroClient client;
    std::shared_ptr<zk::test::ScriptedDialUp::Shared> dialer =
        std::make_shared<zk::test::ScriptedDialUp::Shared>();
    AutomationServices services;
    om::Ref<om::IDispatch> system;
};

TEST_F(SystemTest, TaskListNamesTheTasksOfThePreferredTaskFile) {
    EXPECT_EQ(call(system, "TaskCount").asLong(), 0) << "no task file yet";
    EXPECT_EQ(call(system, "TaskList").asText(), "");
    EXPECT_FALSE(std::filesystem::exists(taskFile)) << "reading never creates the file";

    // Duplicates and a name with a comma are kept as given. Each name in TaskList ends with CR LF,
    // the last one too, and member names match without regard to case.
    writeTasks({"Backup", "Mail, daily", "Backup"});
    EXPECT_EQ(call(system, "taskcount").asLong(), 3);
    EXPECT_EQ(call(system, "TaskList").asText(), "Backup\r\nMail, daily\r\nBackup\r\n");
}

TEST_F(SystemTest, ABrokenTaskFileIsAnAutomationErrorNamingTheFile) {
    // One text lacks the header line; the other has it but ends inside a record.
    for (const char* content : {"not a task file\r\n", "__ZKTLST__\r\nHalf a task\r\n"}) {
        std::ofstream(taskFile, std::ios::trunc) << content;
        auto result = call(system, "TaskList");
        ASSERT_EQ(result.hr, om::kException) << content;
        EXPECT_EQ(result.error.code, om::kUnexpected);
        EXPECT_NE(result.error.description.find("TASKS.ZKD"), std::string::npos)
            << result.error.description;
    }
}

TEST_F(SystemTest, DialUpFailuresAreReportedThroughTheLastError) {
    // Results are taken in call order: connect Office gets 691, connect Home gets the empty result
    // (code 0, no text), the first hang-up gets the empty result and the second gets 720. The text
    // up to the colon and the trailing space are dropped, so 691 reads "Access was denied".
    dialer->results = {{691, "Error 691: Access was denied "}, {}, {}, {720, "No PPP"}};
    auto failed = call(system, "RASConnect", {"Office"});
    ASSERT_EQ(failed.hr, om::kOk) << "a failed dial still succeeds as a call";
    EXPECT_EQ(failed.asLong(), 691);
    EXPECT_EQ(call(system, "LastRASErrorCode").asLong(), 691);
    EXPECT_EQ(call(system, "LastRASErrorText").asText(), "Access was denied");

    EXPECT_EQ(call(system, "RASConnect", {"Home"}).asLong(), 0);
    EXPECT_EQ(call(system, "LastRASErrorCode").asLong(), 0);
    EXPECT_EQ(call(system, "LastRASErrorText").asText(), "");

    EXPECT_EQ(call(system, "RASDisconnect").asLong(), 0);
    EXPECT_EQ(call(system, "RASDisconnect").asLong(), 720);
    EXPECT_EQ(call(system, "LastRASErrorText").asText(), "No PPP")
        << "a message without a colon is kept whole";
    // Both hang-ups name Home, the last entry connected.
    EXPECT_EQ(dialer->calls, (std::vector<std::string>{"connect Office", "connect Home",
                                                       "hangUp Home", "hangUp Home"}));
}

TEST_F(SystemTest, RunTaskAsksTheLauncherAndSucceedsWithoutOne) {
    // No launcher listens yet, and the call still succeeds.
    EXPECT_EQ(call(system, "RunTask", {"No such task"}).hr, om::kOk);
    zk::test::LauncherDouble launcher;
    ASSERT_TRUE(launcher.listening());
    EXPECT_EQ(call(system, "RunTask", {"Nightly backup"}).hr, om::kOk);
    EXPECT_EQ(launcher.next(), "LAUNCH: Nightly backup");
}

TEST_F(SystemTest, FoldersAndWindowSearchesWithoutADesktop) {
    EXPECT_EQ(call(system, "WindowsDir").asText(), "/opt/zentrik/bin");
    EXPECT_EQ(call(system, "SystemDir").asText(), "/usr/lib");
    EXPECT_EQ(call(system, "FindWindowContaining", {"", ""}).asLong(), 0);
    // Called with no arguments, the member reports a wrong parameter count.
    EXPECT_EQ(call(system, "FindWindowByTitle").hr, om::kBadParamCount);
    EXPECT_EQ(call(system, "TaskCount", {}, om::kInvokePropertyPut).hr, om::kMemberNotFound)
        << "read-only";
}

TEST_F(SystemTest, AScriptUsesTheSystemAndActionObjects) {
    writeTasks({"One", "Two"});
    zk::test::LauncherDouble launcher;
    ASSERT_TRUE(launcher.listening());
    basic::Engine engine;
    engine.addGlobal("Zentrik.", basic::wrapDispatch(system));
    engine.addGlobal(
        "Action.", basic::wrapDispatch(om::Ref<om::IDispatch>::adopt(TZKAction::create(services))));
    std::string out;
    ASSERT_TRUE(engine.addModule("t.bas", R"(
Sub Main()
    Action.Focus "Tasks: " & Zentrik.TaskCount
    Zentrik.RASConnect "Office"
    Debug.Print Zentrik.LastRASErrorText
    On Error Resume Next
    Action.Focus Null
    Debug.Print Err.Description <> ""
End Sub
)"));
    ASSERT_TRUE(engine.compile());
    engine.vm()->setOutput([&](std::string_view s) { out += s; });
    // Queued after compiling and before running. The script's one RASConnect gets 629, printed as
    // "Line busy" once the text up to the colon and the space after it are dropped.
    dialer->results = {{629, "Error 629: Line busy"}};
    ASSERT_TRUE(engine.run()) << engine.lastError().format();
    // Focus sends its text to the launcher as a play-steps request ending in CR. Focus Null raises
    // an error whose description is not empty, so the script prints True.
    EXPECT_EQ(launcher.next(), "PLAYSTEPS: FOCUS: Tasks: 2\r");
    EXPECT_EQ(out, "Line busy\nTrue\n");
}

} // namespace
