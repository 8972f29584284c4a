// The host interface: extensions reached through the object model, hidden code, runs on the
// script thread that the host polls and stops, the events, the menu commands and closing.

#include "basic/ScriptControl.h"

#include "basic/Engine.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace basic;
namespace om = zk::om;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// An attached object as the automation library makes them: a name property, a method of
// three arguments, and a member that fails with an error of its own.
class TaskDouble : public om::IDispatch {
public:
    static constexpr int32_t kName = 1, kDescribe = 2, kLock = 3;
    static constexpr om::Hresult kLockedCode = int32_t(0x80040201); // the object's 513th error

    std::atomic<uint32_t> refs{1};
    std::string name = "Backup";
    std::vector<std::string> calls;

    om::Hresult QueryInterface(const om::Guid&, void** out) override {
        *out = nullptr;
        return om::kNoInterface;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; } // the test owns the object
    const om::InterfaceInfo* GetTypeInfo() override { return nullptr; }
    om::Hresult GetIDsOfNames(std::string_view member, int32_t& dispid) override {
        static const std::map<std::string, int32_t> ids{
            {"name", kName}, {"describe", kDescribe}, {"lock", kLock}};
        std::string lower;
        for (char c : member)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        auto it = ids.find(lower);
        if (it == ids.end())
            return om::kUnknownName;
        dispid = it->second;
        return om::kOk;
    }
    om::Hresult Invoke(int32_t dispid, om::InvokeFlags kind, std::vector<om::Variant>& args,
                       om::Variant* result, om::ErrorInfo* error) override {
        switch (dispid) {
        case kName:
            if (kind & om::kInvokePropertyPut) {
                name = *args.at(0).get<std::string>();
                calls.push_back("put Name");
            } else {
                *result = name;
                calls.push_back("get Name");
            }
            return om::kOk;
        case kDescribe: {
            if (args.size() != 3)
                return om::kBadParamCount;
            std::ostringstream text;
            const auto* small = args[1].get<int16_t>();
            text << *args[0].get<std::string>() << "/" << (small ? *small : *args[1].get<int32_t>())
                 << "/" << (*args[2].get<bool>() ? "yes" : "no");
            *result = text.str();
            calls.push_back("Describe");
            return om::kOk;
        }
        case kLock:
            error->code = kLockedCode;
            error->source = "Task";
            error->description = "The task is locked.";
            return om::kException;
        }
        return om::kMemberNotFound;
    }
};

class ScriptControlTest : public ::testing::Test {
protected:
    fs::path dir;
    ScriptControl control;
    std::string output;
    std::vector<std::string> alerts;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zk-script-control-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        control.onEngineReady = [this](Engine& engine) {
            engine.vm()->setOutput([this](std::string_view s) { output += s; });
        };
        control.OnErrorAlert = [this](const std::string& text) { alerts.push_back(text); };
    }
    void TearDown() override {
        control.Wait();
        fs::remove_all(dir);
    }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs a script to its end; the output and alerts are then the test's to read.
    bool run(const std::string& source, const std::string& name = "test.bas") {
        bool started = control.RunFile(write(name, source));
        control.Wait();
        return started;
    }
};

// Each extension is reached by the prefix it was added under, so two objects can expose the same
// member name side by side.
TEST_F(ScriptControlTest, ExtensionsAreCalledByTheirDottedNameAndTheirErrorsReachOnError) {
    TaskDouble task, other;
    other.name = "System";
    // While the extension is registered the control holds one reference of its own, which is why
    // refs reads 2 between runs and drops to 1 on removal.
    control.AddExtension("CurrentTask.", om::Ref<om::IDispatch>::share(&task));
    control.AddExtension("Zentrik.", om::Ref<om::IDispatch>::share(&other));
    ASSERT_TRUE(run("Sub Main\n"
                    "  Print CurrentTask.Name; \" \"; Zentrik.Name\n"
                    "  currenttask.name = \"Nightly\"\n"
                    "  Print CurrentTask.Name\n"
                    "  Print CurrentTask.Describe(\"disk\", 2, True)\n"
                    "  On Error Resume Next\n"
                    "  CurrentTask.Lock\n"
                    "  Print Err.Number & \" \" & Err.Description\n"
                    "End Sub\n"));
    // Err.Number carries the code that Lock put into error->code, printed as a signed 32-bit
    // number, and Err.Description carries its text.
    EXPECT_EQ(output, "Backup System\nNightly\ndisk/2/yes\n-2147220991 The task is locked.\n");
    EXPECT_EQ(task.name, "Nightly");
    // The put is recorded once and Lock never appears, because its branch returns before pushing a
    // call.
    EXPECT_EQ(task.calls,
              (std::vector<std::string>{"get Name", "put Name", "get Name", "Describe"}));
    EXPECT_TRUE(alerts.empty());
    // The run let go of every reference it took.
    EXPECT_EQ(task.refs, 2u);

    // Removed by name without regard to case: the name is an empty variable now.
    control.RemoveExtensions("currenttask.");
    // With CurrentTask no longer registered, the name is an unset variable, so .Name on it raises
    // run-time error 424. The run still started, so run returns true and the error arrives as an
    // alert.
    ASSERT_TRUE(run("Sub Main\n  Print CurrentTask.Name\nEnd Sub\n"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Run-time error '424'"), std::string::npos) << alerts[0];
    EXPECT_EQ(task.refs, 1u);
    EXPECT_EQ(other.refs, 2u);
    output.clear();
    ASSERT_TRUE(run("Sub Main\n  Print Zentrik.Name\nEnd Sub\n"));
    EXPECT_EQ(output, "System\n");
    // An empty prefix removes every extension that is left.
    control.RemoveExtensions("");
    EXPECT_EQ(other.refs, 1u);
}

TEST_F(ScriptControlTest, HiddenCodeIsSharedWithEveryScriptButNotItsPrivateParts) {
    // Its own Main never runs in place of the script's.
    control.SetHiddenCode("Public Greeting As String\n"
                          "Public Function Twice(n)\n  Twice = 2 * n\nEnd Function\n"
                          "Sub Main\n  Print \"the hidden Main\"\nEnd Sub\n"
                          "Private Function Secret()\n  Secret = 1\nEnd Function\n");
    // Greeting and Twice both come from the hidden code; 2 * 21 gives 42, which is appended to
    // "hi".
    ASSERT_TRUE(run("Sub Main\n  Greeting = \"hi\"\n  Print Greeting & Twice(21)\nEnd Sub\n"));
    EXPECT_EQ(output, "hi42\n");

    EXPECT_FALSE(run("Sub Main\n  Print Secret()\nEnd Sub\n"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("test.bas:2:"), std::string::npos) << alerts[0];

    // A mistake in the hidden code is reported as one, whatever the script.
    control.SetHiddenCode("Public Function Broken(\n");
    EXPECT_FALSE(run("Sub Main\nEnd Sub\n"));
    EXPECT_EQ(control.ErrorText().rfind("(hidden code):1:", 0), 0u) << control.ErrorText();
    EXPECT_NE(control.ErrorText().find("Compile error"), std::string::npos);
}

TEST_F(ScriptControlTest, WritingZeroToRunStopsAnEndlessLoopQuietly) {
    ASSERT_TRUE(
        control.RunFile(write("loop.bas", "Sub Main\n  Do\n    n = n + 1\n  Loop\nEnd Sub\n")));
    // Run stays nonzero while the loop spins, and it is still nonzero 50 ms later.
    EXPECT_NE(control.Run(), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_NE(control.Run(), 0);
    // The stop request comes from another thread. It ends the run with no alert and an empty
    // ErrorText.
    std::thread([&] { control.SetRun(0); }).join();
    control.Wait();
    EXPECT_EQ(control.Run(), 0);
    EXPECT_EQ(control.ErrorText(), "");
    EXPECT_TRUE(alerts.empty());

    // The next run is not affected by the old request.
    ASSERT_TRUE(run("Sub Main\n  Print \"again\"\nEnd Sub\n"));
    EXPECT_EQ(output, "again\n");
}

TEST_F(ScriptControlTest, WritingZeroToRunEndsALongSleepAtOnceAndTheHostHasItsTurnMeanwhile) {
    // What the runtime library's Sleep does.
    control.onPrepareEngine = [](Engine& engine) {
        // Nap stands for a long sleep. If the stop request did not cut the sleep short, this test
        // would wait five minutes.
        engine.builtins().add("Nap", 0, 0, VType::Empty, [](BasicVm& vm, Value*, int) {
            vm.sleepFor(std::chrono::minutes(5));
            return Value();
        });
    };
    std::atomic<int> events{0};
    // OnDoEvents is raised while Nap sleeps. The second event requests the stop, "woke" is never
    // printed, and events stays at 2 because none is raised after the stop.
    control.OnDoEvents = [&] {
        if (++events == 2)
            control.SetRun(0);
    };
    ASSERT_TRUE(run("Sub Main\n  Nap\n  Print \"woke\"\nEnd Sub\n"));
    EXPECT_EQ(events, 2);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ScriptControlTest, RunFileAcceptsAQuotedPathAndRefusesWhatCannotStart) {
    std::string path = write("my script.bas", "Sub Main\n  Print \"quoted\"\nEnd Sub\n");
    // The surrounding quotes are stripped, so a path that contains a space still opens.
    ASSERT_TRUE(control.RunFile("\"" + path + "\""));
    control.Wait();
    EXPECT_EQ(output, "quoted\n");

    std::string missing = (dir / "missing.bas").string();
    // A file that cannot be opened is refused: RunFile returns false, ErrorText names the path,
    // one alert is raised and Run stays 0.
    EXPECT_FALSE(control.RunFile("\"" + missing + "\""));
    EXPECT_NE(control.ErrorText().find(missing), std::string::npos) << control.ErrorText();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(control.Run(), 0);

    // One script at a time.
    ASSERT_TRUE(control.RunFile(write("loop.bas", "Sub Main\n  Do\n  Loop\nEnd Sub\n")));
    EXPECT_FALSE(control.RunFile(path));
    EXPECT_EQ(control.ErrorText(), "A script is already running.");
    control.SetRun(0);
}

TEST_F(ScriptControlTest, DoEventsIsRaisedRegularlyOnTheScriptThreadAndMayStopTheScript) {
    std::atomic<int> hostTurns{0};
    // services.doEvents is what the VM's services call, and YieldToHost calls it exactly once.
    RuntimeServices services;
    services.doEvents = [&] { ++hostTurns; };
    control.setServices(services);
    // What the runtime library's DoEvents does.
    control.onPrepareEngine = [](Engine& engine) {
        engine.builtins().add("YieldToHost", 0, 0, VType::Empty, [](BasicVm& vm, Value*, int) {
            vm.services().doEvents();
            return Value();
        });
    };
    int events = 0;
    std::thread::id eventThread;
    // OnDoEvents is raised by the control itself, on the script thread, while the loop spins. Four
    // events against a single host turn show these events do not pass through services.doEvents.
    control.OnDoEvents = [&] {
        eventThread = std::this_thread::get_id();
        if (++events == 4)
            control.SetRun(0);
    };
    ASSERT_TRUE(control.RunFile(write("busy.bas", "Sub Main\n  YieldToHost\n  Do\n    n = n + 1\n"
                                                  "  Loop\nEnd Sub\n")));
    control.Wait();
    EXPECT_EQ(events, 4);
    EXPECT_EQ(hostTurns, 1);
    EXPECT_NE(eventThread, std::this_thread::get_id());
    EXPECT_EQ(control.ErrorText(), "");
}

TEST_F(ScriptControlTest, ErrorsSetTheErrorTextAndRaiseTheAlert) {
    struct Case {
        std::string source;
        std::string text;
    };
    // Each expected text follows the full file path. In "  x = x / 0" column 9 is the '/', and in
    // "  x = (1" column 9 is just past the 1. A file with no Main fails with error 35 at position
    // 0:0.
    const Case cases[] = {
        {"Sub Main\n  x = 1\n  x = x / 0\nEnd Sub\n",
         ":3:9: Run-time error '11': Division by zero"},
        {"Sub Main\n  Error 5\nEnd Sub\n",
         ":2:3: Run-time error '5': Invalid procedure call or argument"},
        {"Sub Main\n  x = (1\nEnd Sub\n", ":2:9: Compile error:"},
        {"Sub Other\nEnd Sub\n", ":0:0: Run-time error '35': Sub or Function not defined"},
    };
    for (const Case& c : cases) {
        alerts.clear();
        run(c.source, "err.bas");
        ASSERT_EQ(alerts.size(), 1u) << c.source;
        EXPECT_EQ(alerts[0], control.ErrorText());
        // rfind with position 0 is a prefix test: the alert must start with the file path followed
        // by the case's text.
        EXPECT_EQ(alerts[0].rfind((dir / "err.bas").string() + c.text, 0), 0u) << alerts[0];
        EXPECT_EQ(control.Run(), 0);
    }
    // A new run starts without the old error.
    ASSERT_TRUE(run("Sub Main\nEnd Sub\n"));
    EXPECT_EQ(control.ErrorText(), "");
}

TEST_F(ScriptControlTest, EventsOfTheScriptThreadMayWaitAndStartWithoutHangingTheHost) {
    control.onPrepareEngine = [](Engine& engine) {
        engine.builtins().add("Nap", 0, 0, VType::Empty, [](BasicVm& vm, Value*, int) {
            vm.sleepFor(std::chrono::milliseconds(30));
            return Value();
        });
    };
    // Starts true so that the check below fails if the alert is never raised.
    bool startedAgain = true;
    // The alert runs on the script thread. It may call Wait and RunFile without deadlocking, but
    // the run it came from is still in progress, so RunFile is refused.
    control.OnErrorAlert = [&](const std::string& text) {
        alerts.push_back(text);
        control.Wait(); // the host may be waiting too
        startedAgain = control.RunFile((dir / "late.bas").string());
    };
    // Nap keeps the script busy for a while, so the host is already inside Wait when the error
    // raises the alert.
    ASSERT_TRUE(control.RunFile(write("late.bas", "Sub Main\n  Nap\n  Error 5\nEnd Sub\n")));
    control.Wait();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(startedAgain);
}

TEST_F(ScriptControlTest, FileNameLoadsCodeAndTheSelectionStaysInside) {
    std::string path = write("open me.bas", "Sub Main\r\nEnd Sub");
    // The quotes are stripped from the name, and the file's text is loaded exactly as stored, CRLF
    // included, with Changed still false.
    control.SetFileName("\"" + path + "\"");
    EXPECT_EQ(control.FileName(), path);
    EXPECT_EQ(control.Code(), "Sub Main\r\nEnd Sub");
    EXPECT_FALSE(control.Changed());

    // Code is 17 characters ("Sub Main" is 8, CRLF is 2, "End Sub" is 7). So a start of 100 clamps
    // to 17 with no room for a length, and a start of 4 limits the length to 17 - 4 = 13.
    control.SetSelStart(100);
    control.SetSelLength(5);
    EXPECT_EQ(control.SelStart(), 17);
    EXPECT_EQ(control.SelLength(), 0);
    control.SetSelStart(4);
    control.SetSelLength(100);
    EXPECT_EQ(control.SelLength(), 13);
    // Replacing the code with 3 characters pulls the selection start back to 3, and the length to
    // 0.
    control.SetCode("Sub");
    EXPECT_TRUE(control.Changed());
    EXPECT_EQ(control.SelStart(), 3);
    EXPECT_EQ(control.SelLength(), 0);

    // Untitled names load nothing; a file that does not exist yet is an empty script.
    control.SetFileName("?Untitled");
    // A name beginning with '?' is untitled, so the code stays as it was.
    EXPECT_EQ(control.Code(), "Sub");
    control.SetFileName((dir / "new.bas").string());
    EXPECT_EQ(control.Code(), "");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ScriptControlTest, MenuCommandsAskTheHostFirstThenNewSaveStartAndEnd) {
    std::vector<int> asked;
    bool cancelAll = true;
    // The host is asked before every command, and setting cancel to true keeps the command from
    // running, so New leaves the code untouched.
    control.OnOverrideMenuCommand = [&](int command, bool& cancel) {
        asked.push_back(command);
        cancel = cancelAll;
    };
    control.SetFileName(write("menu.bas", "old"));
    control.SetCode("Sub Main\r\n  Print \"from code\"\r\nEnd Sub");
    control.ExecuteMenuCommand(menu::New);
    EXPECT_EQ(control.Code(), "Sub Main\r\n  Print \"from code\"\r\nEnd Sub");

    cancelAll = false;
    const std::string code = control.Code();
    auto savedText = [&] {
        std::ifstream saved(dir / "menu.bas", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(saved), {});
    };
    // Save writes Code to the current file byte for byte and clears Changed.
    control.ExecuteMenuCommand(menu::Save);
    EXPECT_EQ(savedText(), code);
    EXPECT_FALSE(control.Changed());

    control.ExecuteMenuCommand(menu::Start);
    control.Wait();
    EXPECT_EQ(output, "from code\n");

    bool exited = false;
    control.OnFileExit = [&] { exited = true; };
    control.ExecuteMenuCommand(menu::FileExit);
    EXPECT_TRUE(exited);

    // New empties the code and gives the script an untitled name, which starts with '?'.
    control.ExecuteMenuCommand(menu::New);
    EXPECT_EQ(control.Code(), "");
    EXPECT_EQ(control.FileName().front(), '?');
    // Saving an untitled script needs a name from the host: nothing is written.
    control.ExecuteMenuCommand(menu::Save);
    EXPECT_EQ(savedText(), code);
    // The host was asked about every command, including the second Save, which had nothing to
    // write.
    EXPECT_EQ(asked, (std::vector<int>{menu::New, menu::Save, menu::Start, menu::FileExit,
                                       menu::New, menu::Save}));

    // A host that cancels every command and hands some back is not asked again.
    control.SetCode("x");
    asked.clear();
    // When the host hands the same command back from inside its handler, the inner call is not
    // sent to the host again. asked holds one entry, and New takes effect.
    control.OnOverrideMenuCommand = [&](int command, bool& cancel) {
        asked.push_back(command);
        cancel = true;
        control.ExecuteMenuCommand(command);
    };
    control.ExecuteMenuCommand(menu::New);
    EXPECT_EQ(asked, std::vector<int>{menu::New});
    EXPECT_EQ(control.Code(), "");

    // End stops a running script.
    control.OnOverrideMenuCommand = nullptr;
    ASSERT_TRUE(control.RunFile(write("loop.bas", "Sub Main\n  Do\n  Loop\nEnd Sub\n")));
    control.ExecuteMenuCommand(menu::End);
    control.Wait();
    EXPECT_EQ(control.Run(), 0);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ScriptControlTest, SaveFailureIsReported) {
    control.SetFileName((dir / "no such folder" / "x.bas").string());
    control.SetCode("text");
    control.ExecuteMenuCommand(menu::Save);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("could not be saved"), std::string::npos);
    EXPECT_TRUE(control.Changed());
}

TEST_F(ScriptControlTest, ShutdownWaitsForARunningScriptAndDisconnectLetsGo) {
    TaskDouble task;
    control.AddExtension("CurrentTask.", om::Ref<om::IDispatch>::share(&task));
    // With nothing running, Shutdown returns 0 at once; while a script runs, it returns -1.
    EXPECT_EQ(control.Shutdown(), 0);
    ASSERT_TRUE(control.RunFile(write("loop.bas", "Sub Main\n  Do\n    x = CurrentTask.Name\n"
                                                  "  Loop\nEnd Sub\n")));
    // The host polls as a window would on a timer.
    EXPECT_EQ(control.Shutdown(), -1);
    while (control.Run() != 0)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(control.Shutdown(), 0);
    EXPECT_TRUE(alerts.empty());
    // Disconnect releases the extensions. After the run ends, the control's reference is gone and
    // refs is back to the test's own 1.
    control.Disconnect();
    control.Wait();
    EXPECT_EQ(task.refs, 1u);
}

TEST(ScriptControl, DestroyingTheControlStopsItsScript) {
    // The process id in the name keeps test processes that run at the same time from sharing the
    // file.
    fs::path path = fs::temp_directory_path() / ("zk-endless-" + std::to_string(getpid()) + ".bas");
    std::ofstream(path) << "Sub Main\n  Do\n  Loop\nEnd Sub\n";
    {
        ScriptControl control;
        // Leaving this scope destroys the control with the endless loop still running; the test
        // only finishes if destruction stops it.
        ASSERT_TRUE(control.RunFile(path.string()));
    }
    fs::remove(path);
}

} // namespace

// The editor's run commands through the debugger: a breakpoint set at the cursor, the stack
// and the immediate window while stopped, stepping, and the watches kept across runs.
TEST_F(ScriptControlTest, WhileDebuggingTheRunCommandsDriveTheDebugger) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> stops;
    // OnStopped is raised from the script thread, so stops is guarded by the mutex, and
    // waitForStops gives up after 10 s instead of hanging.
    control.OnStopped = [&](const StopInfo& stop) {
        std::lock_guard lock(m);
        stops.push_back(stop.line);
        cv.notify_all();
    };
    auto waitForStops = [&](size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return stops.size() >= n; });
    };
    control.SetDebugging(true);
    control.SetFileName("?Untitled");
    const std::string code =
        "Sub Main()\n  Dim x As Long\n  x = 41\n  x = x + 1\n  Print x\nEnd Sub\n";
    control.SetCode(code);
    control.SetSelStart(int(code.find("x = x + 1")));
    control.ExecuteMenuCommand(menu::ToggleBreakpoint);
    ASSERT_EQ(control.Breakpoints().size(), 1u);
    const int watch = control.AddWatch("x * 2");
    control.AddWatch("x = 41"); // compares: a watch never changes the script

    control.ExecuteMenuCommand(menu::Start);
    ASSERT_TRUE(waitForStops(1));
    EXPECT_EQ(stops[0], 4);
    auto stack = control.CallStack();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].procedure, "Main");
    EXPECT_EQ(control.Evaluate("x").value, "41");
    auto watches = control.Watches();
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_EQ(watches[0].id, watch);
    EXPECT_EQ(watches[0].result.value, "82");
    EXPECT_EQ(watches[1].result.value, "True");
    EXPECT_EQ(control.Evaluate("x").value, "41");

    control.ExecuteMenuCommand(menu::StepOver);
    ASSERT_TRUE(waitForStops(2));
    EXPECT_EQ(stops[1], 5);
    EXPECT_EQ(control.Evaluate("x").value, "42");
    control.ExecuteMenuCommand(menu::StepOver);
    control.Wait();
    EXPECT_EQ(output, " 42 \n");
    EXPECT_TRUE(control.CallStack().empty());

    // With no script running, Step Into starts Code stopped at its first line; End stops it.
    control.ExecuteMenuCommand(menu::ToggleBreakpoint); // off again
    EXPECT_TRUE(control.Breakpoints().empty());
    control.ExecuteMenuCommand(menu::StepInto);
    ASSERT_TRUE(waitForStops(3));
    EXPECT_EQ(stops[2], 3);
    control.ExecuteMenuCommand(menu::End);
    control.Wait();
    EXPECT_EQ(control.Run(), 0);
    EXPECT_TRUE(alerts.empty());
}

// A watch that stops on change stops the run on the line after the one that changed its value;
// Start lets the run go on.
TEST_F(ScriptControlTest, AWatchThatStopsOnChangeStopsAfterEachChange) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<StopInfo> stops;
    control.OnStopped = [&](const StopInfo& stop) {
        std::lock_guard lock(m);
        stops.push_back(stop);
        cv.notify_all();
    };
    auto waitForStops = [&](size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return stops.size() >= n; });
    };
    control.SetDebugging(true);
    control.SetFileName("?Untitled");
    control.SetCode("Sub Main()\n  Dim total, i\n  For i = 1 To 3\n    total = total + i\n"
                    "  Next\n  Print total\nEnd Sub\n");
    control.AddWatch("total", true);

    control.ExecuteMenuCommand(menu::Start);
    const char* values[] = {"1", "3", "6"};
    for (size_t n = 1; n <= 3; ++n) {
        const char* value = values[n - 1];
        ASSERT_TRUE(waitForStops(n)) << value;
        StopInfo stop;
        {
            std::lock_guard lock(m);
            // The copy is taken under the lock because OnStopped may push onto stops from the
            // script thread at the same time.
            stop = stops[n - 1];
        }
        EXPECT_EQ(stop.reason, StopInfo::Reason::WatchChanged);
        EXPECT_EQ(stop.watch, "total");
        EXPECT_EQ(stop.line, 5);
        EXPECT_EQ(control.Evaluate("total").value, value);
        control.ExecuteMenuCommand(menu::Start);
    }
    control.Wait();
    // Exactly three stops, one for each change, and then the script prints the final total.
    EXPECT_EQ(stops.size(), 3u);
    EXPECT_EQ(output, " 6 \n");
}
