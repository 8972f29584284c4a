// The runtime library where it meets the host: Shell starting real programs through the
// process launcher, MsgBox and InputBox through the host's dialogs, DoEvents and Command,
// Sleep giving way to a stop request, files closed when a run ends, and zkbasic's terminal
// dialogs.

#include "basic/Engine.h"
#include "basic/TerminalDialogs.h"
#include "platform/linux/process/PosixProcessLauncher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace basic;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, named by process id and test name, so parallel test processes do
// not collide. It is cleared before use in case an earlier run left files, and removed when the
// test ends.
struct Scratch {
    fs::path path = fs::temp_directory_path() /
                    ("zk-basic-library-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
};

// Wraps an engine with the host's services and collects the printed text and every error report.
struct Host {
    Engine engine;
    std::string output;
    std::vector<ErrorReport> errors;

    explicit Host(RuntimeServices services) { engine.setServices(std::move(services)); }
    // The error callback is set before the module is added, so compile errors are recorded too.
    // The output sink is attached to the VM only after a successful compile.
    bool load(const std::string& source) {
        engine.setErrorCallback([this](const ErrorReport& r) { errors.push_back(r); });
        if (!engine.addModule("test.bas", source) || !engine.compile())
            return false;
        engine.vm()->setOutput([this](std::string_view s) { output += s; });
        return true;
    }
    bool run(const std::string& source) { return load(source) && engine.run("Main"); }
    // The number of the first reported error, or 0 when none was reported.
    int errorNumber() const { return errors.empty() ? 0 : errors[0].number; }
};

// Wraps a path in double quotes so it can be written as a string literal in script source.
std::string quoted(const fs::path& p) {
    return "\"" + p.string() + "\"";
}

// The started program runs detached: wait for what it writes.
std::string waitForFile(const fs::path& p) {
    // Polls up to 500 times at 10 ms, about five seconds. It accepts the file only once it ends in
    // a newline, so a half-written file is not returned.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (in && !s.str().empty() && s.str().back() == '\n')
            return s.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing written)";
}

class RecordingDialogs : public ScriptDialogs {
public:
    std::vector<std::string> seen;
    int button = 7; // vbNo
    // Returned by inputBox; leaving it empty stands for the user pressing Cancel.
    std::optional<std::string> answer;
    // Each call is recorded as one line with its arguments, so tests can check what the script
    // passed.
    int messageBox(const std::string& prompt, int buttons, const std::string& title) override {
        seen.push_back("box " + prompt + "|" + std::to_string(buttons) + "|" + title);
        return button;
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override {
        seen.push_back("input " + prompt + "|" + title + "|" + defaultText);
        return answer;
    }
};

} // namespace

TEST(LibraryHost, ShellStartsTheProgramWithItsArgumentsAndNoShell) {
    Scratch scratch;
    zk::PosixProcessLauncher launcher;
    RuntimeServices services;
    services.processes = &launcher;
    Host host(services);
    // The program gets the quoted argument as one word, with nothing expanded; the relative
    // file lands in the script's current folder.
    std::string source =
        "Sub Main()\n"
        "    ChDir " +
        quoted(scratch.path) +
        "\n"
        "    Dim pid\n"
        "    pid = Shell(\"/bin/sh -c 'printf \"\"%s\\n\"\" \"\"$1\"\" > out.txt' sh "
        "'two words;$HOME `x`'\")\n"
        "    Print pid > 0\n"
        "End Sub\n";
    // In the script literal each doubled quote becomes one quote. The program run is therefore
    // /bin/sh -c with a single-quoted script, followed by sh and one single-quoted argument. The
    // expected file shows that $HOME and the backticks reached the program unexpanded.
    ASSERT_TRUE(host.run(source)) << (host.errors.empty() ? "" : host.errors[0].format());
    EXPECT_EQ(host.output, "True\n");
    EXPECT_EQ(waitForFile(scratch.path / "out.txt"), "two words;$HOME `x`\n");
}

TEST(LibraryHost, ShellErrors) {
    zk::PosixProcessLauncher launcher;
    RuntimeServices services;
    services.processes = &launcher;
    // Each statement runs in a fresh Host. Error 53 is expected when the program cannot be found,
    // whether by path or by name. Error 5 is expected for an unclosed quote, an empty command line
    // or a second argument of 9.
    const std::pair<const char*, int> cases[] = {
        {"Shell \"/nonexistent/program\"", 53},
        {"Shell \"zk-no-such-program-anywhere --x\"", 53},
        {"Shell \"true 'open quote\"", 5},
        {"Shell \"\"", 5},
        {"Shell \"true\", 9", 5},
    };
    for (const auto& [statement, number] : cases) {
        Host host(services);
        EXPECT_FALSE(host.run(std::string("Sub Main()\n    ") + statement + "\nEnd Sub\n"))
            << statement;
        EXPECT_EQ(host.errorNumber(), number) << statement;
    }
}

TEST(LibraryHost, MsgBoxAndInputBoxGoThroughTheHostsDialogs) {
    RecordingDialogs dialogs;
    RuntimeServices services;
    services.dialogs = &dialogs;
    Host host(services);
    // Loaded once and run twice: the first run answers the input box with Bob, and the second
    // cancels it.
    ASSERT_TRUE(host.load("Sub Main()\n"
                          "    Print MsgBox(\"Sure?\", vbYesNo + vbQuestion + vbDefaultButton2, "
                          "\"Ask\") = vbNo\n"
                          "    MsgBox \"Done\"\n"
                          "    Print \"[\" & InputBox(\"Name?\", \"Who\", \"Ann\") & \"]\"\n"
                          "End Sub\n"));
    dialogs.answer = "Bob";
    ASSERT_TRUE(host.engine.run("Main"));
    dialogs.answer.reset(); // Cancel
    ASSERT_TRUE(host.engine.run("Main"));
    // MsgBox returns the recorded button 7, which the script compares with vbNo and so prints
    // True. A cancelled InputBox gives an empty string, hence [].
    EXPECT_EQ(host.output, "True\n[Bob]\nTrue\n[]\n");
    // Each run shows three dialogs, and there are two runs.
    ASSERT_EQ(dialogs.seen.size(), 6u);
    // 292 is vbYesNo 4 plus vbDefaultButton2 256 plus 32 for vbQuestion. MsgBox without buttons or
    // a title passes 0 and an empty title.
    EXPECT_EQ(dialogs.seen[0], "box Sure?|292|Ask");
    EXPECT_EQ(dialogs.seen[1], "box Done|0|");
    EXPECT_EQ(dialogs.seen[2], "input Name?|Who|Ann");
}

TEST(LibraryHost, DoEventsAndCommandComeFromTheHost) {
    int turns = 0;
    RuntimeServices services;
    // Counts how often the script's DoEvents reaches the host; the loop calls it three times.
    services.doEvents = [&] { ++turns; };
    services.commandLine = "--fast input.txt";
    Host host(services);
    ASSERT_TRUE(host.run("Sub Main()\n    Dim i\n    For i = 1 To 3\n        DoEvents\n    Next\n"
                         "    Print Command()\nEnd Sub\n"));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(host.output, "--fast input.txt\n");
}

TEST(LibraryHost, SleepEndsEarlyWhenTheHostStopsTheScript) {
    Host host(RuntimeServices{});
    ASSERT_TRUE(host.load("Sub Main()\n    Sleep 60000\n    Print \"woke\"\nEnd Sub\n"));
    auto started = std::chrono::steady_clock::now();
    // Stops the script after 100 ms. The 60-second Sleep must notice the request, so the run ends
    // well under the 10-second bound, with error 1000 and nothing printed.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.engine.vm()->requestStop();
    });
    EXPECT_FALSE(host.engine.run("Main"));
    // Joined before the checks, so the thread no longer refers to host while they run.
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(host.errorNumber(), 1000);
    EXPECT_EQ(host.output, "");
}

TEST(LibraryHost, FilesLeftOpenAreClosedWhenTheRunEnds) {
    Scratch scratch;
    Host host(RuntimeServices{});
    fs::path file = scratch.path / "left-open.txt";
    // Main opens #1 and ends without Close. Fail does the same and then raises error 5.
    ASSERT_TRUE(host.load("Sub Main()\n    Open " + quoted(file) +
                          " For Append As #1\n    Print #1, \"line\"\nEnd Sub\n"
                          "Sub Fail()\n    Open " +
                          quoted(file) +
                          " For Append As #1\n    Print #1, \"failed\"\n    Error 5\nEnd Sub\n"));
    ASSERT_TRUE(host.engine.run("Main"));
    // A second run can open the same number again: the first run's file was closed.
    ASSERT_TRUE(host.engine.run("Main"));
    EXPECT_FALSE(host.engine.run("Fail"));
    EXPECT_EQ(host.errorNumber(), 5);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The two runs of Main and the failed run each appended one line with CR LF endings, so the
    // failed run's output was also written out.
    EXPECT_EQ(text.str(), "line\r\nline\r\nfailed\r\n");
}

TEST(TerminalDialogs, AnswersFromTheTerminalOrTheDefaults) {
    struct Case {
        int buttons;
        const char* typed;
        bool interactive;
        int result;
    };
    // Unattended dialogs return the default button without reading. Interactive ones read a line
    // and match a button by its first letter or full name in any case, asking again on no match.
    // Enter or end of input takes the default.
    const Case cases[] = {
        {4, "", false, 6},          // vbYesNo unattended: the default button, Yes
        {4 + 256, "", false, 7},    // vbDefaultButton2: No
        {4, "n\n", true, 7},        // first letter
        {2, "RETRY\n", true, 4},    // whole name, any case
        {3, "maybe\nc\n", true, 2}, // asks again until a button is named
        {1, "\n", true, 1},         // Enter: the default
        {1 + 256, "", true, 2},     // end of input: the default, Cancel
        {0, "", true, 1},           // a lone OK needs no answer
    };
    for (const Case& c : cases) {
        std::istringstream in(c.typed);
        std::ostringstream out;
        TerminalDialogs dialogs(in, out, c.interactive);
        EXPECT_EQ(dialogs.messageBox("Go?", c.buttons, "T"), c.result) << c.typed;
        // Whatever the answer, the prompt is written first, as "[title] prompt" on its own line.
        EXPECT_EQ(out.str().rfind("[T] Go?\n", 0), 0u) << out.str();
    }
    std::istringstream in("Bob\n\n");
    std::ostringstream out;
    TerminalDialogs dialogs(in, out, true);
    // Typed text is returned, an empty line gives the default text, and end of input gives
    // nullopt, as Cancel. When unattended, it returns the default without reading.
    EXPECT_EQ(dialogs.inputBox("Name?", "", "Ann"), "Bob");
    EXPECT_EQ(dialogs.inputBox("Name?", "", "Ann"), "Ann");
    EXPECT_EQ(dialogs.inputBox("Name?", "", "Ann"), std::nullopt);
    std::istringstream none;
    TerminalDialogs unattended(none, out, false);
    EXPECT_EQ(unattended.inputBox("Name?", "", "Ann"), "Ann");
}
