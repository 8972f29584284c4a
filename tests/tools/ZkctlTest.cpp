// Runs the real zkctl program and reads what it prints.
#include "support/RunProgram.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using zk::testing::ProgramRun;
using zk::testing::zkctl;
namespace fs = std::filesystem;

const std::string kExample = ZK_EXAMPLES_DIR "/TASKS.ZKD";

TEST(Zkctl, ChecksTheExampleFile) {
    const ProgramRun run = zkctl({"check", kExample});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("18 tasks"), std::string::npos) << run.output;
}

TEST(Zkctl, CheckNamesTheFirstBadLine) {
    const fs::path bad =
        fs::temp_directory_path() / ("zkctl-bad-" + std::to_string(::getpid()) + ".zkd");
    std::ofstream(bad) << "__ZKTLST__\nTask\n1/2/2026 3:4:5 PM\nonce\n";
    ProgramRun run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(bad.string() + ":4: expected the frequency"), std::string::npos)
        << run.output;

    std::ofstream(bad) << "not a task file\n";
    run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(":1: expected"), std::string::npos) << run.output;
    fs::remove(bad);

    run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(bad)); // checking never creates a file
}

TEST(Zkctl, ListsOneTabSeparatedRowPerTask) {
    const ProgramRun run = zkctl({"list", kExample});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* row :
         {"Backup documents\tCtrl+Alt+B\t6:30:00 PM\t01/04/2027\tEvery day\tActive\n",
          "Type signature\tCtrl+Alt+S\tN/A\tN/A\tN/A\tActive\n",
          "Held late task\tN/A\t7:00:00 AM\t12/12/2026\tEvery day\tHolding\n",
          "One-off upgrade\tN/A\t3:00:00 AM\t12/01/2026\tOnce\tInactive\n"})
        EXPECT_NE(run.output.find(row), std::string::npos) << row;
}

TEST(Zkctl, NextFollowsTheSchedule) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {{"Monthly archive", "--now", "1/31/2027 11:30:0 PM"}, 0, "2/28/2027 11:30:0 PM\n"},
        {{"Heartbeat", "--now", "1/4/2027 12:5:1 AM", "--from", "set"}, 0, "1/4/2027 12:5:30 AM\n"},
        {{"Heartbeat", "--now", "1/4/2027 12:5:1 AM", "--from", "launch"},
         0,
         "1/4/2027 12:5:31 AM\n"},
        {{"Workday reminder", "--now", "1/8/2027 9:15:0 AM"}, 0, "1/11/2027 9:15:0 AM\n"},
        {{"One-off upgrade"}, 1, "runs once"},
        {{"No such task"}, 1, "no task named"},
        {{"Heartbeat", "--now", "yesterday"}, 2, "expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"next", kExample};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = zkctl(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.args[0] << ": " << run.output;
    }
}

std::string taskFile(const std::string& name, const std::vector<std::string>& steps) {
    std::string text = "__ZKTLST__\n" + name + "\n1/1/2027 12:0:0 AM\n0\n0\n0\n1\n0\n9\n0\n0\n" +
                       std::to_string(steps.size()) + "\n";
    for (const std::string& step : steps)
        text += step + "\n";
    return text + "0\n0\n0\n0\n\n\n";
}

TEST(Zkctl, ExecRunsATaskInTheForeground) {
    const fs::path dir = fs::temp_directory_path() / ("zkctl-exec-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "T.ZKD").string();
    std::ofstream(file) << taskFile("Good", {"MAKEDIR: \"" + (dir / "made").string() + "\"",
                                             "REM: \"note\"", "BEGINLOOP: \"\"",
                                             "PAUSE: 1 milliseconds", "ENDLOOP: 2"});
    ProgramRun run = zkctl({"exec", file, "Good"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    for (const char* line :
         {"[1] Good::Task Started\n", "TASKSTART: Good\n", ") REM: \"note\" : Good\n",
          "[0] Good::Begin loop block at line 2\n", ") Task ended: Good\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;

    std::ofstream(file) << taskFile(
        "Bad", {"POP: \"127.0.0.1:1\",\"me\",\"hunter2\",1,1",
                "MAKEDIR: \"" + (dir / "no" / "such" / "parent").string() + "\""});
    run = zkctl({"exec", file, "Bad"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output.find("hunter2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(") Task FAILED: Bad"), std::string::npos) << run.output;

    EXPECT_EQ(zkctl({"exec", file, "Missing"}).exitCode, 1);
    fs::remove_all(dir);
}

// Steps that did nothing of what they were asked end the run as failed, with
// the reason in the log, instead of passing as done.
TEST(Zkctl, ExecFailsStepsThatCouldNotDoTheirWork) {
    const fs::path dir = fs::temp_directory_path() / ("zkctl-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "T.ZKD").string();
    const std::string missing = (dir / "missing.odt").string();
    struct Case {
        std::string step;
        std::string logged;
    };
    const Case cases[] = {
        {"START: \"" + (dir / "no-such-program").string() + "\",\"\",0,\"\"",
         "could not be started"},
        {"START: \"true\",\"\",7,\"\"", "(!) START: the window state must be 0 to 3"},
        {"OPEN: \"" + missing + "\"", "(!) OPEN: \"" + missing + "\" does not exist"},
        {"PRINT: \"" + missing + "\"", "(!) PRINT: \"" + missing + "\" does not exist"},
        {"OS: Reboot Computer ", "(!) OS: unknown operation \"Reboot Computer \""},
        {"SEND: 0,\"0\",ab{NOSUCHKEY}", "Unknown key {NOSUCHKEY}: SEND:"},
        {"SEND: 0,\"0\",abc", "No display to type into: SEND:"},
        {"WAIT: \"Nothing\",1,7,1,2,\"\"", "(!) WAIT: expected the unit 0 (seconds) or 1"},
        {"WAIT: \"Nothing\",1,0,1,0,\"\"",
         "(!) WAIT: the action \"start this task\" names no task"},
        {"WAIT: \"Nothing\",1,0,0,2,\"\"", "(!) WAIT: the check interval must be 1 second"},
    };
    // Without a display: SEND has nowhere to type, and nothing reaches a shared screen.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    for (const Case& c : cases) {
        std::ofstream(file) << taskFile("Failing",
                                        {c.step, "MAKEDIR: \"" + (dir / "after").string() + "\""});
        const ProgramRun run = zkctl({"exec", file, "Failing"});
        EXPECT_EQ(run.exitCode, 1) << c.step << "\n" << run.output;
        EXPECT_NE(run.output.find(c.logged), std::string::npos) << c.step << "\n" << run.output;
        EXPECT_NE(run.output.find(") Task FAILED: Failing"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "after")) << c.step;
    }
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    fs::remove_all(dir);
}

TEST(Zkctl, UnknownCommandIsAUsageError) {
    EXPECT_EQ(zkctl({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(zkctl({}).exitCode, 2);
    EXPECT_EQ(zkctl({"list"}).exitCode, 2);
}

} // namespace
