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

// Built from the ZK_EXAMPLES_DIR macro at compile time, so every test reads the same example file
// that ships with the sources.
const std::string kExample = ZK_EXAMPLES_DIR "/TASKS.ZKD";

TEST(Zkctl, ChecksTheExampleFile) {
    // zkctl runs the program with these arguments and hands back its exit code and printed output;
    // the output is attached to each failed expectation so the log shows what the program said.
    const ProgramRun run = zkctl({"check", kExample});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("18 tasks"), std::string::npos) << run.output;
}

TEST(Zkctl, CheckNamesTheFirstBadLine) {
    // The process id in the name keeps two test runs on one machine from writing the same
    // temporary file.
    const fs::path bad =
        fs::temp_directory_path() / ("zkctl-bad-" + std::to_string(::getpid()) + ".zkd");
    std::ofstream(bad) << "__ZKTLST__\nTask\n1/2/2026 3:4:5 PM\nonce\n";
    ProgramRun run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(bad.string() + ":4: error: expected the frequency"),
              std::string::npos)
        << run.output;

    std::ofstream(bad) << "not a task file\n";
    run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(":1: error: expected"), std::string::npos) << run.output;
    fs::remove(bad);

    // The file is gone now: checking a missing path must fail with 1 and must leave no file
    // behind.
    run = zkctl({"check", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(bad)); // checking never creates a file
}

TEST(Zkctl, ListsOneTabSeparatedRowPerTask) {
    // ASSERT stops here on failure, since the rows below mean nothing without a successful
    // listing.
    const ProgramRun run = zkctl({"list", kExample});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(
        run.output.starts_with("Task Name\tHotkey\tNext Time\tNext Date\tFrequency\tStatus\n"))
        << run.output;
    // Each row is searched anywhere in the output, so the test fixes the columns and values but
    // not the order of tasks.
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
    // 8 Jan 2027 is a Friday and the expected next run is Monday 11 Jan; --from picks the base of
    // the interval, which moves Heartbeat's answer by one second; exit 1 is for task faults, 2 for
    // an unreadable --now.
    const Case cases[] = {
        {{"Monthly archive", "--now", "1/31/2027 11:30:0 PM"}, 0, "02/28/2027 11:30:00 PM\n"},
        {{"Heartbeat", "--now", "1/4/2027 12:5:1 AM", "--from", "set"},
         0,
         "01/04/2027 12:05:30 AM\n"},
        {{"Heartbeat", "--now", "1/4/2027 12:5:1 AM", "--from", "launch"},
         0,
         "01/04/2027 12:05:31 AM\n"},
        {{"Workday reminder", "--now", "1/8/2027 9:15:0 AM"}, 0, "01/11/2027 9:15:00 AM\n"},
        {{"One-off upgrade"}, 1, "runs once"},
        {{"No such task"}, 1, "no task named"},
        {{"Heartbeat", "--now", "yesterday"}, 2, "expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"next", kExample};
        // The case's own arguments follow "next FILE", so each case only lists the task name and
        // options.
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
    // Four zero lines and two empty lines end the record.
    return text + "0\n0\n0\n0\n\n\n";
}

TEST(Zkctl, ExecRunsATaskInTheForeground) {
    // A directory per process keeps the task file and the directory that MAKEDIR creates out of
    // other runs' way.
    const fs::path dir = fs::temp_directory_path() / ("zkctl-exec-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "T.ZKD").string();
    // The loop runs PAUSE twice with a one-millisecond pause, so the loop is exercised without
    // slowing the test.
    std::ofstream(file) << taskFile("Good", {"MAKEDIR: \"" + (dir / "made").string() + "\"",
                                             "REM: \"note\"", "BEGINLOOP: \"\"",
                                             "PAUSE: 1 milliseconds", "ENDLOOP: 2"});
    ProgramRun run = zkctl({"exec", file, "Good"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The directory existing proves the MAKEDIR step really ran, not just that it was logged.
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    // Lines are matched from the ")" onward, so whatever the log puts before it is not compared.
    for (const char* line : {") [1] Good::Task Started\n", ") REM: \"note\" : Good\n",
                             ") [0] Good::Begin loop block at line 2\n", ") Task ended: Good\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    // Each event once: the notices that repeat a log line are not printed.
    for (const char* repeated : {"TASKSTART", "TASKEND", "Task started: Good"})
        EXPECT_EQ(run.output.find(repeated), std::string::npos) << repeated << run.output;

    // MAKEDIR under a parent that does not exist gives the run a step that cannot succeed,
    // whatever POP does.
    std::ofstream(file) << taskFile(
        "Bad", {"POP: \"127.0.0.1:1\",\"me\",\"hunter2\",1,1",
                "MAKEDIR: \"" + (dir / "no" / "such" / "parent").string() + "\""});
    run = zkctl({"exec", file, "Bad"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The third POP parameter must not show up anywhere in the printed log, even when the task
    // fails.
    EXPECT_EQ(run.output.find("hunter2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(") Task FAILED: Bad"), std::string::npos) << run.output;

    // A file that exists but has no task of that name is also exit 1.
    EXPECT_EQ(zkctl({"exec", file, "Missing"}).exitCode, 1);
    fs::remove_all(dir);
}

// Steps that did nothing of what they were asked end the run as failed, with
// the reason in the log, instead of passing as done.
TEST(Zkctl, ExecFailsStepsThatCouldNotDoTheirWork) {
    const fs::path dir = fs::temp_directory_path() / ("zkctl-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "T.ZKD").string();
    // missing.odt is never created, so OPEN and PRINT have nothing to open.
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
    // Each failing step is followed by a MAKEDIR; the run must stop at the failure, so the "after"
    // directory must never appear.
    for (const Case& c : cases) {
        std::ofstream(file) << taskFile("Failing",
                                        {c.step, "MAKEDIR: \"" + (dir / "after").string() + "\""});
        // The file is rewritten for each case, so every run sees only one failing step.
        const ProgramRun run = zkctl({"exec", file, "Failing"});
        EXPECT_EQ(run.exitCode, 1) << c.step << "\n" << run.output;
        EXPECT_NE(run.output.find(c.logged), std::string::npos) << c.step << "\n" << run.output;
        EXPECT_NE(run.output.find(") Task FAILED: Failing"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "after")) << c.step;
    }
    // DISPLAY is put back only when it had a value before the test.
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    fs::remove_all(dir);
}

TEST(Zkctl, UnknownCommandIsAUsageError) {
    // Exit code 2 marks a usage error: an unknown command, no command at all, or one path too many
    // for list or check.
    EXPECT_EQ(zkctl({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(zkctl({}).exitCode, 2);
    EXPECT_EQ(zkctl({"list", "a", "b"}).exitCode, 2);
    EXPECT_EQ(zkctl({"check", "a", "b"}).exitCode, 2);
}

// One task per step line, each line of a record in its place, so that the
// step of task i sits on line 13 + 18 * i.
std::string oneStepTasks(const std::vector<std::string>& steps) {
    // The marker line appears once, at the top, for the whole file.
    std::string text = "__ZKTLST__\n";
    for (std::size_t i = 0; i < steps.size(); ++i)
        text += taskFile("T" + std::to_string(i), {steps[i]}).substr(11);
    return text;
}

TEST(Zkctl, CheckFindsEveryBadStepLineWithItsTaskAndLine) {
    struct Case {
        std::string step;
        const char* finding; // after "FILE:LINE: "
    };
    // Case i becomes task "Ti", so each expected message names the task by its index.
    const Case cases[] = {
        {"FROB: \"x\"", "error: \"T0\": unknown command \"FROB\""},
        {"copy: \"a\",\"b\"",
         "error: \"T1\": unknown command \"copy\": keywords are upper case, COPY"},
        {"MESSAGE \"hi\",0", "error: \"T2\": not a step line"},
        {"COPY: \"a\",\"b", "error: \"T3\": unbalanced quotes"},
        {"MESSAGE: \"say \"hi\"\",0", "error: \"T4\": unbalanced quotes"},
        {"START: \"x\",\"\",normal,\"\"",
         "error: \"T5\": parameter 3 (window state) \"normal\" is not a whole number"},
        {"START: \"x\",\"\",7,\"\"",
         "error: \"T6\": parameter 3 (window state) must be from 0 to 3, not 7"},
        {"PAUSE: 5 hours", "error: \"T7\": expected a whole number, one blank and"},
        {"PAUSE: five seconds",
         "error: \"T8\": the length of the pause \"five\" is not a whole number"},
        {"WAIT: \"Editor\",10,0,0,2,\"\"",
         "error: \"T9\": parameter 4 (check interval) must be 1 or more, not 0"},
        {"WAIT: \"Editor\",10,0,5,0,\"\"", "error: \"T10\": names no task to start"},
        {"DELETE: \"a,b\"", "error: \"T11\": parameter 1 (path) \"a,b\" reads back as"},
        {"OPEN: notes.txt", "error: \"T12\": expected one quoted path"},
        {"OS: Dance", "error: \"T13\": unknown operation \"Dance\""},
        {"START: \"x\"", "error: \"T14\": parameter 2 (parameters) is missing"},
        {"ENDLOOP: 2", "error: \"T15\": ENDLOOP without a BEGINLOOP before it"},
        {"BEGINLOOP: \"\"", "error: \"T16\": BEGINLOOP without an ENDLOOP after it"},
        {"MESSAGE: \"see REM: x\",0", "warning: \"T17\": contains \"REM: \""},
        {"FTPLOGIN: \"h\",\"u\",\"p\",99999,\"\",0",
         "error: \"T18\": parameter 4 (port) must be from 0 to 65535"},
    };
    std::vector<std::string> steps;
    for (const Case& c : cases)
        steps.push_back(c.step);
    const fs::path file =
        fs::temp_directory_path() / ("zkctl-steps-" + std::to_string(::getpid()) + ".zkd");
    // All 19 bad steps go into one file, so a single check must report every one instead of
    // stopping at the first.
    std::ofstream(file) << oneStepTasks(steps);
    const ProgramRun run = zkctl({"check", file.string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string at = file.string() + ":" + std::to_string(13 + 18 * i) + ": ";
        EXPECT_NE(run.output.find(at + cases[i].finding), std::string::npos)
            << cases[i].step << "\n"
            << run.output;
    }
    // Of the 19 cases only T17 is a warning, which gives 18 errors and 1 warning.
    EXPECT_NE(run.output.find("18 errors, 1 warning"), std::string::npos) << run.output;

    // Good lines of every kind pass.
    std::ofstream(file) << oneStepTasks(
        {"START: \"x\",\"-a\",0,\"\"", "SEND: 1,\"50\",abc{ENTER}", "WAIT: \"Ed\",1,1,5,0,\"T0\"",
         "PAUSE: 500 milliseconds", "OS: Login,\"u\",\"p\",\"d\"", "SOUND: \"\",2", "FOCUS: Editor",
         "OPEN: \"a b.txt\"", "REM: \"x\"", "FTPLOGOUT: \"Current\"", "MESSAGE: \"a, b\",0",
         "MESSAGE: \"He said \"\"hi\"\", then left\",1"});
    // A doubled quote inside a quoted parameter stands for one quote, so the last MESSAGE line has
    // balanced quotes.
    const ProgramRun good = zkctl({"check", file.string()});
    EXPECT_EQ(good.exitCode, 0) << good.output;
    // With no findings the check exits 0 and calls the file good.
    EXPECT_NE(good.output.find("a good task file"), std::string::npos) << good.output;
    fs::remove(file);
}

TEST(Zkctl, CheckFindsFaultsOfTasksAndOfTheFile) {
    const fs::path file =
        fs::temp_directory_path() / ("zkctl-tasks-" + std::to_string(::getpid()) + ".zkd");
    // Each record has 17 lines: name, date, the three schedule lines, seven fixed lines, triggers,
    // two zeros, the hotkey and an empty line.
    auto record = [](const std::string& name, const std::string& schedule,
                     const std::string& triggers, const std::string& hotkey) {
        // name, date, frequency/interval/type, active ... S=0 X=0, triggers, D=0, events, hotkey,
        // window
        return name + "\n1/1/2027 12:0:0 AM\n" + schedule + "\n1\n0\n9\n0\n0\n0\n0\n" + triggers +
               "\n0\n0\n" + hotkey + "\n\n";
    };
    std::ofstream(file) << "__ZKTLST__\n"
                        << record("Every nothing", "1\n0\n2", "1", "") // lines 2-18
                        << record("Odd unit", "1\n5\n42", "1", "")     // 19-35
                        << record("Keys", "0\n0\n0", "8", "%^k")       // 36-52
                        << record("Keys too", "0\n0\n0", "8", "%^k")   // 53-69
                        << record("Keys", "0\n0\n0", "8", "q");        // 70-86
    const ProgramRun run = zkctl({"check", file.string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const std::string finding :
         {":5: error: \"Every nothing\": the interval must be 1 or more, not 0",
          ":23: error: \"Odd unit\": unknown interval type 42",
          ":68: error: \"Keys too\": the hotkey Ctrl+Alt+K is also the hotkey of \"Keys\"",
          ":70: error: \"Keys\": a second task of this name (the first is on line 36)",
          ":85: warning: \"Keys\": the hotkey \"q\" has neither Ctrl (%) nor Alt (^)"})
        EXPECT_NE(run.output.find(file.string() + finding), std::string::npos) << finding << "\n"
                                                                               << run.output;

    // A byte-order mark is named, and the rest of the file is still checked.
    std::ofstream(file) << "\xEF\xBB\xBF" << oneStepTasks({"FROB: 1"});
    const ProgramRun bom = zkctl({"check", file.string()});
    EXPECT_EQ(bom.exitCode, 1);
    EXPECT_NE(bom.output.find(":1: error: the file begins with a UTF-8 byte-order mark"),
              std::string::npos)
        << bom.output;
    EXPECT_NE(bom.output.find(":13: error: \"T0\": unknown command \"FROB\""), std::string::npos)
        << bom.output;
    fs::remove(file);
}

// Without a path the commands use the task file that the preference names,
// else the default one in the data folder, as the launcher does.
TEST(Zkctl, ListAndCheckWithoutAPathUseTheLaunchersTaskFile) {
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable array and not a
    // string literal.
    char pattern[] = "/tmp/zkctl-home-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    // The old values are saved so they can be restored at the end; an unset variable is saved as
    // empty.
    const std::string config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // With XDG_DATA_HOME pointed into the temporary home, this is the default task file that list
    // must fall back to.
    fs::create_directories(home + "/data/zentrik");
    fs::copy_file(kExample, home + "/data/zentrik/TASKS.ZKD");
    // No path is given, so the listing must come from the copied example.
    ProgramRun run = zkctl({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Backup documents\tCtrl+Alt+B"), std::string::npos) << run.output;

    std::ofstream(home + "/mine.zkd") << taskFile("Mine", {"PAUSE: 1 seconds"});
    // The preference names mine.zkd; from now on list and check without a path must use it instead
    // of the default file.
    ASSERT_EQ(zkctl({"reg", "set", "HKCU\\Software\\Pellor\\Zentrik", "TaskFile", "sz",
                     home + "/mine.zkd"})
                  .exitCode,
              0);
    run = zkctl({"list"});
    EXPECT_NE(run.output.find("Mine\t"), std::string::npos) << run.output;
    // The default file's tasks must be gone from the listing, showing the preference replaced it
    // and was not merged with it.
    EXPECT_EQ(run.output.find("Backup documents"), std::string::npos) << run.output;
    // check prints the path it used, so this also proves the preference's path was the one read.
    EXPECT_NE(zkctl({"check"}).output.find(home + "/mine.zkd: 1 tasks"), std::string::npos);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The whole temporary home goes, along with the preference written under its config folder.
    fs::remove_all(home);
}

} // namespace
