/*
 * Checks the START, OPEN and PRINT steps by letting them launch real programs and then looking at
 * the files those programs leave behind. Launching is asynchronous, so `appears` pumps the main
 * loop until a file shows up. `fakeProgram` puts shell scripts into a private `bin` folder. Each
 * script records the folder it was started in and each argument it received, one per line. The
 * OPEN and PRINT test puts that folder at the front of PATH so the scripts stand in for `xdg-open`
 * and `lp`.
 */
#include "RunFixture.h"

#include <fstream>
#include <sys/stat.h>

namespace zk::testing {
namespace {

namespace fs = std::filesystem;

class ProgramHandlersTest : public RunFixture {
protected:
    void run(const std::string& line) { runToEnd(addTask("Programs", {line})); }
    // Waits for a file that a started program writes.
    bool appears(const std::string& name) {
        // Polls through the main loop for up to ten seconds and returns false if the file never
        // appears.
        return loop.runUntil([&] { return fs::exists(path(name)); }, std::chrono::seconds(10));
    }
    // A program on a private PATH that records its folder and arguments.
    void fakeProgram(const std::string& name) {
        // The script writes into a `.tmp` file and then renames it. Because of this, `appears()`
        // only sees the `.out` file once it is complete and never reads a half-written one. The
        // first line of the output is `pwd`, followed by one line per argument.
        fs::create_directories(path("bin"));
        std::ofstream(path("bin/" + name))
            << "#!/bin/sh\npwd > \"" << path(name + ".out") << ".tmp\"\n"
            << "for a in \"$@\"; do echo \"$a\"; done >> \"" << path(name + ".out")
            << ".tmp\"\nmv \"" << path(name + ".out") << ".tmp\" \"" << path(name + ".out")
            << "\"\n";
        ::chmod(path("bin/" + name).c_str(), 0755);
    }
    std::string read(const std::string& name) {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ProgramHandlersTest, StartSplitsParametersWithoutAShell) {
    // A step's values cannot hold double quotes; single quotes and backslashes serve.
    run("START: \"touch\",\"'a b' c\\ d 'e f' $HOME;x\",0,\"" + dir.string() + "\"");
    // Waits only for the last name. `$HOME;x` existing under that literal name shows that no shell
    // expanded `$HOME` or split the line at `;`. The quoted and backslash-escaped pieces are each
    // expected to become one argument.
    ASSERT_TRUE(appears("$HOME;x"));
    for (const char* name : {"a b", "c d", "e f"})
        EXPECT_TRUE(fs::exists(path(name))) << name;
}

TEST_F(ProgramHandlersTest, StartRunsInTheProgramsFolderWithoutADefault) {
    fakeProgram("tool");
    // The folder value is empty, so the script's `pwd` must print the program's own `bin` folder.
    // The expected output is that folder followed by the single argument `x`.
    run("START: \"" + path("bin/tool") + "\",\"x\",2,\"\"");
    ASSERT_TRUE(appears("tool.out"));
    EXPECT_EQ(read("tool.out"), path("bin") + "\nx\n");
}

TEST_F(ProgramHandlersTest, NothingStartedFailsTheStepWithTheReason) {
    // Replaces the window list so that only the settings window exists. `ended` reads the last
    // macro sent, which carries the run's final status.
    macros.windows = {"TfrmSettings|Zentrik4 Settings"};
    auto ended = [&] { return macros.Sent().back(); };
    run("START: \"" + path("no-such-program") + "\",\"\",0,\"\"");
    EXPECT_TRUE(log.Has("(!) START: \"" + path("no-such-program") + "\" could not be started",
                        kLogFailure));
    EXPECT_NE(ended().find("Task FAILED: Programs"), std::string::npos);

    // Window state 7 lies outside 0 to 3, and `max` is not a number. In both cases `touch` must
    // never run, which the missing `never` file confirms.
    run("START: \"touch\",\"" + path("never") + "\",7,\"\"");
    EXPECT_TRUE(log.Has("(!) START: the window state must be 0 to 3, got 7", kLogFailure));
    EXPECT_NE(ended().find("Task FAILED: Programs"), std::string::npos);
    run("START: \"touch\",\"x\",max,\"\"");
    EXPECT_TRUE(log.Has("(!) START: expected the window state", kLogFailure));
    EXPECT_FALSE(fs::exists(path("never")));

    for (const char* keyword : {"OPEN", "PRINT"}) {
        run(std::string(keyword) + ": \"" + path("missing.odt") + "\"");
        EXPECT_TRUE(log.Has(std::string("(!) ") + keyword + ": \"" + path("missing.odt") +
                                "\" does not exist",
                            kLogFailure));
        EXPECT_NE(ended().find("Task FAILED: Programs"), std::string::npos) << keyword;
    }
}

TEST_F(ProgramHandlersTest, OpenAndPrintHandTheDocumentOn) {
    fakeProgram("xdg-open");
    fakeProgram("lp");
    const std::string oldPath = std::getenv("PATH");
    ::setenv("PATH", (path("bin") + ":" + oldPath).c_str(), 1);
    std::ofstream(path("letter.odt")) << "x";
    run("OPEN: \"" + path("letter.odt") + "\"");
    run("PRINT: \"" + path("letter.odt") + "\"");
    const bool opened = appears("xdg-open.out");
    const bool printed = appears("lp.out");
    ASSERT_TRUE(opened && printed);
    // OPEN starts the opener in the test folder with the document's path as its only argument.
    EXPECT_EQ(read("xdg-open.out"), dir.string() + "\n" + path("letter.odt") + "\n");
    // PRINT passes `--` before the path, so the path line directly follows a `--` line.
    EXPECT_NE(read("lp.out").find("\n--\n" + path("letter.odt") + "\n"), std::string::npos);

    // An address is no file: it goes to the desktop as it stands.
    fs::remove(path("xdg-open.out"));
    run("OPEN: \"https://example.test/page\"");
    const bool addressOpened = appears("xdg-open.out");
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(addressOpened);
    EXPECT_NE(read("xdg-open.out").find("\nhttps://example.test/page\n"), std::string::npos);
}

} // namespace
} // namespace zk::testing
