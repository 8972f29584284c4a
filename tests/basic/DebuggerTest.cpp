// The debugger against real runs: the script on its own thread, the test as the editor.

#include "basic/Debugger.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

using namespace basic;
using namespace std::chrono_literals;

namespace {

// Line numbers matter to every test below.
const char* factSource = R"(Function Fact(n As Long) As Long
    Dim r As Long
    If n <= 1 Then
        r = 1
    Else
        r = n * Fact(n - 1)
    End If
    Fact = r
End Function

Sub Main()
    Dim total As Long
    Dim s As String
    s = "start"
    total = Fact(3)
    Print total; s
End Sub
)";

const char* stepSource = R"(Sub Main()
    Dim a As Long
    a = 1
    a = Twice(a)
    a = a + 1
    Print a
End Sub

Function Twice(x As Long) As Long
    Dim y As Long
    y = x * 2
    Twice = y
End Function
)";

// An engine with a debugger attached; the run happens on its own thread and reports its stops.
class Session {
public:
    Engine engine;
    // The debugger is built in the constructor only after the module has compiled, so it is held
    // by pointer.
    std::unique_ptr<Debugger> debugger;
    // The script thread appends to this string. Tests read it only after finish() has joined that
    // thread.
    std::string output;
    std::vector<std::string> resumes;

    Session(const std::string& file, const std::string& source) {
        bool compiled = engine.addModule(file, source) && engine.compile();
        EXPECT_TRUE(compiled) << engine.lastError().message;
        engine.vm()->setOutput([this](std::string_view s) { output += s; });
        debugger = std::make_unique<Debugger>(engine);
        // The callback runs on the script's thread. It queues the stop under the mutex and wakes
        // nextStop.
        debugger->onStopped = [this](const StopInfo& s) {
            std::lock_guard lock(mutex_);
            stops_.push_back(s);
            changed_.notify_all();
        };
    }
    ~Session() {
        if (thread_.joinable()) {
            // A test that fails early can leave a run going. The VM is asked to stop first,
            // because destroying a joinable std::thread calls std::terminate.
            engine.vm()->requestStop();
            thread_.join();
        }
    }

    void start(std::string procedure = "Main") {
        // finished_ is reset so that a second run on the same session does not see the end of the
        // first. Any earlier run must have been joined by finish() before this call, since
        // assigning to a joinable thread terminates.
        finished_ = false;
        // procedure is captured by value because the thread outlives this call.
        thread_ = std::thread([this, procedure] {
            bool ok = engine.run(procedure);
            std::lock_guard lock(mutex_);
            ok_ = ok;
            finished_ = true;
            changed_.notify_all();
        });
    }

    // The next stop, or nothing when the run ended (or hangs) first.
    std::optional<StopInfo> nextStop() {
        std::unique_lock lock(mutex_);
        // The ten-second limit turns a hung run into nullopt instead of a blocked test. Stops
        // queued before the run ended are still returned first.
        changed_.wait_for(lock, 10s, [this] { return !stops_.empty() || finished_; });
        if (stops_.empty())
            return std::nullopt;
        StopInfo s = stops_.front();
        stops_.pop_front();
        return s;
    }

    // Waits for the end of the run; its result.
    bool finish() {
        // finish() must follow exactly one start(), because joining a thread that is not joinable
        // throws.
        thread_.join();
        std::lock_guard lock(mutex_);
        // A stop still in the queue means the run halted somewhere the test did not wait for.
        EXPECT_TRUE(stops_.empty()) << "unexpected stop at line " << stops_.front().line;
        return ok_;
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<StopInfo> stops_;
    bool finished_ = false;
    bool ok_ = false;
};

// Every local is written as name:type=value followed by a space, e.g. "n:Long=1 Fact:Long=0
// r:Long=0 ", trailing space included.
std::string localsText(const FrameInfo& f) {
    std::string s;
    for (const LocalInfo& l : f.locals)
        s += l.name + ":" + l.type + "=" + l.value + " ";
    return s;
}

TEST(Debugger, BreakpointInRecursionShowsEveryFrameWithItsLocals) {
    Session s("fact.bas", factSource);
    ASSERT_TRUE(s.debugger->setBreakpoint("fact.bas", 4, true));
    s.start();
    auto stop = s.nextStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->line, 4);
    EXPECT_EQ(stop->procedure, "Fact");
    EXPECT_EQ(stop->reason, StopInfo::Reason::Breakpoint);
    EXPECT_TRUE(s.debugger->isStopped());

    std::vector<FrameInfo> stack = s.debugger->callStack();
    ASSERT_EQ(stack.size(), 4u);
    struct Expected {
        const char* procedure;
        int line;
        const char* locals;
    } expected[] = {
        {"Fact", 4, "n:Long=1 Fact:Long=0 r:Long=0 "},
        {"Fact", 6, "n:Long=2 Fact:Long=0 r:Long=0 "},
        {"Fact", 6, "n:Long=3 Fact:Long=0 r:Long=0 "},
        {"Main", 15, "total:Long=0 s:String=\"start\" "},
    };
    for (size_t i = 0; i < stack.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stack[i].procedure, expected[i].procedure);
        EXPECT_EQ(stack[i].file, "fact.bas");
        EXPECT_EQ(stack[i].line, expected[i].line);
        EXPECT_EQ(localsText(stack[i]), expected[i].locals);
    }

    s.debugger->resume();
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(s.output, " 6 start\n");
}

TEST(Debugger, BreakpointsMoveToTheNextStatementLineOrAreRefused) {
    Session s("fact.bas", factSource);
    EXPECT_TRUE(s.debugger->setBreakpoint("fact.bas", 5, true));   // Else
    EXPECT_FALSE(s.debugger->setBreakpoint("fact.bas", 9, true));  // End Function
    EXPECT_FALSE(s.debugger->setBreakpoint("fact.bas", 10, true)); // between procedures
    EXPECT_FALSE(s.debugger->setBreakpoint("other.bas", 4, true));
    EXPECT_TRUE(s.debugger->setBreakpoint("fact.bas", 14, false)); // kept, disabled
    auto list = s.debugger->breakpoints();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].line, 6);
    EXPECT_FALSE(list[1].enabled);

    // A breakpoint in a loop-like recursion fires every time its line runs.
    s.start();
    std::vector<int> seen;
    // The loop ends when nextStop returns nothing, which happens once the run has finished.
    while (auto stop = s.nextStop()) {
        seen.push_back(stop->line);
        s.debugger->resume();
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 6}));
    EXPECT_TRUE(s.finish());

    s.debugger->clearBreakpoints();
    EXPECT_TRUE(s.debugger->breakpoints().empty());
}

TEST(Debugger, SteppingStopsAtTheExpectedLines) {
    enum Cmd { Into, Over, Out };
    struct Case {
        int breakpoint;
        std::vector<Cmd> commands;
        std::vector<int> lines; // where each command stops
    } cases[] = {
        {3, {Into, Into, Into, Into}, {4, 11, 12, 5}},
        {3, {Over, Over, Over}, {4, 5, 6}},
        {4, {Into, Out}, {11, 5}},
        {11, {Over, Over}, {12, 5}}, // over the end of the frame: into the caller
        {11, {Out, Over}, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakpoint);
        Session s("step.bas", stepSource);
        s.debugger->setBreakpoint("step.bas", c.breakpoint, true);
        s.start();
        auto first = s.nextStop();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->line, c.breakpoint);
        std::vector<int> lines;
        for (Cmd cmd : c.commands) {
            if (cmd == Into)
                s.debugger->stepInto();
            else if (cmd == Over)
                s.debugger->stepOver();
            else
                s.debugger->stepOut();
            auto stop = s.nextStop();
            // If the run ends before a step lands, the loop stops early and the comparison below
            // reports the missing lines.
            if (!stop)
                break;
            EXPECT_EQ(stop->reason, StopInfo::Reason::Step);
            lines.push_back(stop->line);
        }
        EXPECT_EQ(lines, c.lines);
        s.debugger->resume();
        EXPECT_TRUE(s.finish());
        // The value is a = 1, doubled by Twice to 2, plus 1, giving 3. It is printed with a
        // leading sign space and a trailing space.
        EXPECT_EQ(s.output, " 3 \n");
    }
}

TEST(Debugger, StepIntoBeforeTheRunStopsAtTheFirstStatementAndRunToLineAtItsLine) {
    Session s("fact.bas", factSource);
    s.debugger->stepInto();
    s.start();
    auto stop = s.nextStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->procedure, "Main");
    EXPECT_EQ(stop->line, 14);

    s.debugger->runToLine("fact.bas", 7); // End If: the next statement line is 8
    stop = s.nextStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->reason, StopInfo::Reason::RunToLine);
    EXPECT_EQ(stop->line, 8);
    EXPECT_EQ(s.debugger->callStack().size(), 4u); // the innermost call gets there first
    s.debugger->resume();
    EXPECT_TRUE(s.finish());
}

TEST(Debugger, ImmediateWindowEvaluatesAndAssignsInAnyFrame) {
    Session s("fact.bas", factSource);
    s.debugger->setBreakpoint("fact.bas", 4, true);
    s.start();
    ASSERT_TRUE(s.nextStop());
    Debugger& d = *s.debugger;

    // Frames count from the innermost, 0 for Fact(1), up to 3 for Main. In frame 1 n is 2, so n *
    // 10 + 1 gives 21 and r = n + 41 stores 43. Frame 2 has n = 3, so Fact(5) gives 120. Failures
    // compare only a prefix of the error, so "Compile error: " checks the kind alone.
    struct Case {
        const char* text;
        int frame;
        bool ok;
        const char* value;  // or the error
        const char* output; // printed
    } cases[] = {
        {"n", 0, true, "1", ""},
        {"n * 10 + 1", 1, true, "21", ""},
        {"Fact(n + 2)", 2, true, "120", ""},
        {"s & \"?\"", 3, true, "\"start?\"", ""},
        {"? n; s", 3, true, "", "start\n"}, // Main has no n: a new, empty Variant
        {"Print \"n=\" & n", 0, true, "", "n=1\n"},
        {"r = n + 41", 1, true, "", ""}, // an assignment, not a comparison
        {"r", 1, true, "43", ""},
        {"s = s & \"!\"", 3, true, "", ""},
        {"n / 0", 0, false, "Run-time error '11': Division by zero", ""},
        {"n +", 0, false, "Compile error: ", ""},
        {"Dim n", 0, false, "Compile error: Duplicate declaration in current scope", ""},
        {"NoSuchFunction(1)", 0, false, "Compile error: ", ""},
        {"Static q", 0, false, "Compile error: Invalid in the immediate window", ""},
        {"Err.Raise 5", 0, false, "Run-time error '5': ", ""},
        {"n", 4, false, "No such frame", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EvalResult r = d.evaluate(c.text, c.frame);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            EXPECT_EQ(r.value, c.value);
        } else {
            EXPECT_EQ(r.error.substr(0, std::string(c.value).size()), c.value);
        }
        if (c.ok && *c.output) {
            EXPECT_EQ(r.output, c.output);
        }
    }
    EvalResult printed = d.evaluate("? n * 2", 1);
    // In frame 1, n * 2 is 4, printed with its sign space and a trailing space.
    EXPECT_EQ(printed.output, " 4 \n");
    EXPECT_EQ(d.evaluate("r", 1).type, "Long");

    // Main's s keeps the change (Fact(2)'s r is set again by its own statement).
    d.clearBreakpoints();
    d.resume();
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(s.output, " 6 start!\n");
}

// Twice's parameter has no ByVal, so x refers to Main's a: setting x to 5 also shows a as 5.
// Twice(5) + 1 then prints 11. Assigning text to the Long gives error 13.
TEST(Debugger, ByRefParametersShowAndChangeTheCallersVariable) {
    Session s("step.bas", std::string(stepSource) + R"(
Sub Other()
    Dim v, w As Variant
    v = "text"
    w = Array(1, 2)
    Print w(1)
End Sub
)");
    s.debugger->setBreakpoint("step.bas", 11, true);
    s.start();
    ASSERT_TRUE(s.nextStop());
    auto stack = s.debugger->callStack();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(localsText(stack[0]), "x:Long=1 Twice:Long=0 y:Long=0 ");
    EXPECT_TRUE(s.debugger->evaluate("x = 5").ok);
    EXPECT_EQ(localsText(s.debugger->callStack()[1]), "a:Long=5 ");
    EvalResult mismatch = s.debugger->evaluate("x = \"five\"");
    EXPECT_EQ(mismatch.error, "Run-time error '13': Type mismatch");
    s.debugger->clearBreakpoints();
    s.debugger->resume();
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(s.output, " 11 \n"); // Twice(5) + 1

    // Variants show the type of their value.
    s.debugger->setBreakpoint("step.bas", 19, true);
    // The session can start again because finish() has already joined the first run's thread.
    s.start("Other");
    auto dbgStop = s.nextStop();
    ASSERT_TRUE(dbgStop);
    EXPECT_EQ(dbgStop->line, 19);
    EXPECT_EQ(localsText(s.debugger->callStack()[0]),
              "v:Variant/String=\"text\" w:Variant()=(0 To 1) ");
    s.debugger->resume();
    EXPECT_TRUE(s.finish());
}

TEST(Debugger, WatchesAreEvaluatedInTheChosenFrame) {
    Session s("fact.bas", factSource);
    Debugger& d = *s.debugger;
    int n = d.addWatch("n");
    int twice = d.addWatch("n * 2");
    int bad = d.addWatch("n +");
    // A watch added before any stop has no frame to evaluate in, so its result is not ok.
    EXPECT_FALSE(d.watches().front().result.ok); // not stopped yet
    d.setBreakpoint("fact.bas", 4, true);
    s.start();
    ASSERT_TRUE(s.nextStop());

    // Watches come back in the order they were added, with their ids. In frame 2 (Fact(3)), n is 3
    // and n * 2 is 6. The broken watch stays in the list with a failed result until it is removed.
    auto values = d.watches(2);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].id, n);
    EXPECT_EQ(values[0].result.value, "3");
    EXPECT_EQ(values[1].id, twice);
    EXPECT_EQ(values[1].result.value, "6");
    EXPECT_EQ(values[2].id, bad);
    EXPECT_FALSE(values[2].result.ok);
    d.removeWatch(bad);
    values = d.watches(0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].result.value, "2");
    // A watch is an expression: "n = 5" compares.
    d.addWatch("n = 5");
    EXPECT_EQ(d.watches(0).back().result.value, "False");
    // The comparison watch did not assign, so n is still 1, unlike an assignment typed into
    // evaluate.
    EXPECT_EQ(d.evaluate("n").value, "1");

    d.resume();
    EXPECT_TRUE(s.finish());
}

TEST(Debugger, PauseStopsAnEndlessLoopAndAStopWhilePausedEndsTheRun) {
    Session s("loop.bas",
              "Sub Main()\n    Dim k As Long\n    Do\n        k = k + 1\n    Loop\nEnd Sub\n");
    s.start();
    // The short sleep lets the loop run before the pause. The second sleep gives it time to count
    // past the first value read.
    std::this_thread::sleep_for(20ms);
    s.debugger->pause();
    auto stop = s.nextStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->reason, StopInfo::Reason::Pause);
    EvalResult before = s.debugger->evaluate("k");
    ASSERT_TRUE(before.ok);

    // Resumed and paused again, it has gone on counting.
    s.debugger->resume();
    std::this_thread::sleep_for(20ms);
    s.debugger->pause();
    ASSERT_TRUE(s.nextStop());
    EXPECT_EQ(s.debugger->evaluate("k > " + before.value).value, "True");

    // A stop requested while paused ends the run with error 1000. Afterwards the debugger is no
    // longer stopped and has no call stack.
    s.engine.vm()->requestStop();
    EXPECT_FALSE(s.finish());
    EXPECT_EQ(s.engine.lastError().number, 1000);
    EXPECT_FALSE(s.debugger->isStopped());
    EXPECT_TRUE(s.debugger->callStack().empty());
}

TEST(Debugger, EvaluatingAnEndlessCallCanBeStopped) {
    Session s("loop.bas", "Function Spin()\n    Do\n    Loop\nEnd Function\n\nSub Main()\n"
                          "    Dim k As Long\n    k = 1\nEnd Sub\n");
    s.debugger->setBreakpoint("loop.bas", 8, true);
    s.start();
    ASSERT_TRUE(s.nextStop());
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        s.engine.vm()->requestStop();
    });
    EvalResult r = s.debugger->evaluate("Spin()");
    stopper.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.substr(0, 20), "Run-time error '1000");
    EXPECT_FALSE(s.finish());
}

} // namespace
