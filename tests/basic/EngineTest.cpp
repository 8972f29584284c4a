// The engine's host interface: error reports, the statement hook, stopping, globals holding
// objects, built-ins registered by the host, and the disassembler.

#include "basic/Engine.h"

#include "basic/Disassembler.h"

#include <gtest/gtest.h>
#include <thread>

using namespace basic;

namespace {

struct ScriptRun {
    Engine engine;
    std::string output;
    std::vector<ErrorReport> errors;

    // With go false the script is compiled but not run, so a test can install hooks or limits
    // first. Compile and run errors both land in errors.
    explicit ScriptRun(const std::string& source, bool go = true) {
        engine.setErrorCallback([this](const ErrorReport& r) { errors.push_back(r); });
        if (engine.addModule("test.bas", source) && engine.compile()) {
            engine.vm()->setOutput([this](std::string_view s) { output += s; });
            if (go)
                engine.run("Main");
        }
    }
};

// A late-bound object that records what scripts do with it.
class Counter : public BasicObject {
public:
    int value = 0;
    std::vector<std::string> calls;
    std::string typeName() const override { return "Counter"; }
    // Every call is recorded as member/argument count. Value returns the count. Add with no
    // argument adds 1, otherwise it adds its first argument. Any other member raises 438.
    Value invoke(BasicVm&, std::string_view member, std::vector<Value>& args) override {
        calls.push_back(std::string(member) + "/" + std::to_string(args.size()));
        if (member == "Value")
            return Value::lng(value);
        if (member == "Add") {
            value += args.empty() ? 1 : int(args[0].i);
            return Value();
        }
        throw RuntimeError(438);
    }
    // Only Value can be assigned. Any other member raises 438.
    void assign(BasicVm&, std::string_view member, std::vector<Value>&, const Value& v) override {
        if (member != "Value")
            throw RuntimeError(438);
        value = v.i;
    }
    // For Each over this object visits 1 and then 2.
    std::vector<Value> enumerate(BasicVm&) override { return {Value::lng(1), Value::lng(2)}; }
};

} // namespace

TEST(Engine, RuntimeErrorReportHasPlaceAndCallStack) {
    ScriptRun r("Sub Inner()\n    Dim x As Integer\n    x = 1 / 0\nEnd Sub\nSub Main()\n    "
                "Inner\nEnd Sub\n");
    ASSERT_EQ(r.errors.size(), 1u);
    const ErrorReport& e = r.errors[0];
    EXPECT_EQ(e.kind, ErrorReport::Kind::Runtime);
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.column, 11); // the division
    ASSERT_EQ(e.callStack.size(), 2u);
    EXPECT_EQ(e.callStack[0].procedure, "Inner");
    EXPECT_EQ(e.callStack[1].procedure, "Main");
    EXPECT_EQ(e.callStack[1].line, 6);
    EXPECT_EQ(e.format(), "test.bas:3:11: Run-time error '11': Division by zero");
}

TEST(Engine, CompileErrorReport) {
    ScriptRun r("Sub Main()\n  x = \nEnd Sub\n");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].kind, ErrorReport::Kind::Compile);
    EXPECT_EQ(r.errors[0].line, 2);
    EXPECT_EQ(r.errors[0].message, "Expected: expression");
}

TEST(Engine, LongOperatorChainsCompileOrGiveACompileError) {
    // chain() starts from Debug.Print 1 and appends op the given number of times. The second Print
    // proves the compiler is still sound after the long line.
    auto chain = [](int operators, const char* op) {
        std::string text = "Sub Main()\n    Debug.Print 1";
        for (int i = 0; i < operators; ++i)
            text += op;
        return text + "\n    Debug.Print 2 + 3\nEnd Sub\n";
    };
    ScriptRun fits(chain(1000, " + 1"));
    EXPECT_TRUE(fits.errors.empty());
    EXPECT_EQ(fits.output, " 1001 \n 5 \n");
    // The line reads 1 * 3 - 2 * 3 - 2 ... - 2: the first term is 3, then 499 terms of -6 and a
    // final -2, so 3 - 2994 - 2 = -2993.
    ScriptRun mixed(chain(500, " * 3 - 2"));
    EXPECT_TRUE(mixed.errors.empty());
    EXPECT_EQ(mixed.output, "-2993 \n 5 \n");
    // With " - 1 *" the chain alternates a binary minus with a unary one after each *. Even though
    // that line ends on a dangling *, the too-complex error is the one reported.
    for (const char* op : {" + 1", " & \"x\"", " And 1", " - 1 *"}) {
        ScriptRun tooLong(chain(100000, op));
        ASSERT_EQ(tooLong.errors.size(), 1u) << op;
        EXPECT_EQ(tooLong.errors[0].kind, ErrorReport::Kind::Compile);
        EXPECT_EQ(tooLong.errors[0].message, "Expression too complex");
        EXPECT_EQ(tooLong.errors[0].line, 2);
    }
}

TEST(Engine, StatementHookSeesEveryLineAndCanStop) {
    ScriptRun r("Sub Main()\n  Dim i As Long\n  For i = 1 To 3\n    i = i\n  Next\nEnd Sub\n",
                false);
    std::vector<int> lines;
    r.engine.vm()->setStatementHook([&](BasicVm& vm, const StatementInfo& info) {
        lines.push_back(info.line);
        if (lines.size() == 5)
            vm.requestStop();
    });
    EXPECT_FALSE(r.engine.run("Main"));
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 4, 5}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].number, 1000);
}

TEST(Engine, StopFromAnotherThreadEndsARunawayLoop) {
    ScriptRun r("Sub Main()\n  Do\n  Loop\nEnd Sub\n", false);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r.engine.vm()->requestStop();
    });
    EXPECT_FALSE(r.engine.run("Main"));
    stopper.join();
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].number, 1000);
}

TEST(Engine, StopCannotBeCaughtByOnError) {
    ScriptRun r("Sub Main()\n  On Error Resume Next\n  Do\n  Loop\nEnd Sub\n", false);
    // On Error Resume Next does not absorb a stop. Here the step limit ends the loop and also
    // reports error 1000.
    r.engine.vm()->setStepLimit(1000);
    EXPECT_FALSE(r.engine.run("Main"));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].number, 1000);
}

TEST(Engine, HostObjectsAreCalledByName) {
    auto* counter = new Counter;
    Value ref = Value::heap(VType::Object, counter);
    Engine engine;
    std::string out;
    // The object is reached by scripts through this global, under the name exactly as given.
    engine.addGlobal("Counter.", ref);
    ASSERT_TRUE(engine.addModule("t.bas", R"(
Sub Main()
    Dim o As Object, v
    Counter.Add
    Counter.Add 5
    Counter.Value = Counter.Value + 10
    Set o = Counter
    If o Is Counter Then Debug.Print "same " & o.Value
    For Each v In o
        Debug.Print v
    Next
    On Error Resume Next
    o.Missing
    Debug.Print Err.Number
End Sub
)"));
    ASSERT_TRUE(engine.compile());
    engine.vm()->setOutput([&](std::string_view s) { out += s; });
    ASSERT_TRUE(engine.run());
    // Add gives 1, Add 5 gives 6, and Value = 6 + 10 gives 16. The For Each prints 1 and 2. The
    // unknown member's 438 is kept in Err under Resume Next and printed.
    EXPECT_EQ(counter->value, 16);
    EXPECT_EQ(out, "same 16\n 1 \n 2 \n 438 \n");
    EXPECT_EQ(counter->calls[0], "Add/0");
    EXPECT_EQ(counter->calls[1], "Add/1");
}

TEST(Engine, NothingRaisesObjectNotSet) {
    // Calling a member on an object variable that was never Set raises 91.
    ScriptRun r("Sub Main()\n  Dim o As Object\n  o.Go\nEnd Sub\n");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].number, 91);
}

TEST(Engine, HostBuiltinsAndFunctionResults) {
    Engine engine;
    // Twice takes exactly one argument and returns a Long. The function gets 20 through run's
    // argument list and returns 20 * 2 + 1 = 41 through the result pointer.
    engine.builtins().add("Twice", 1, 1, VType::Long,
                          [](BasicVm&, Value* a, int) { return Value::lng(a[0].i * 2); });
    ASSERT_TRUE(engine.addModule(
        "t.bas", "Function Go(ByVal n As Long) As Long\n  Go = Twice(n) + 1\nEnd Function\n"));
    ASSERT_TRUE(engine.compile());
    Value result;
    ASSERT_TRUE(engine.run("Go", {Value::lng(20)}, &result));
    EXPECT_EQ(result.t, VType::Long);
    EXPECT_EQ(result.i, 41);
}

TEST(Engine, LibraryConstantsReadLikeConstsAndAScriptsOwnHidesThem) {
    for (auto [source, expected] : {
             // Library constants are matched regardless of case, so VBGREETING finds the same
             // "hi", of length 2. A script's own Const of the same name wins.
             std::pair{"Sub Main()\n  Print vbGreeting; Len(VBGREETING)\nEnd Sub\n", "hi 2 \n"},
             std::pair{"Const vbGreeting = \"own\"\nSub Main()\n  Print vbGreeting\nEnd Sub\n",
                       "own\n"},
         }) {
        Engine engine;
        engine.builtins().addConstant("vbGreeting", Value::str("hi"));
        std::string out;
        ASSERT_TRUE(engine.addModule("t.bas", source) && engine.compile()) << source;
        engine.vm()->setOutput([&](std::string_view s) { out += s; });
        ASSERT_TRUE(engine.run("Main"));
        EXPECT_EQ(out, expected);
    }
}

TEST(Engine, ModulesSharePublicNamesOnly) {
    Engine engine;
    std::string out;
    std::vector<ErrorReport> errors;
    engine.setErrorCallback([&](const ErrorReport& r) { errors.push_back(r); });
    // Public names of one module are visible in the other, so main.bas prints "help" followed by
    // 3.
    ASSERT_TRUE(engine.addModule(
        "legacy.bas", "Public Shared As Long\nPrivate Hidden As Long\n"
                      "Public Function Helper() As String\n  Helper = \"help\"\nEnd Function\n"));
    ASSERT_TRUE(engine.addModule(
        "main.bas",
        "Option Explicit\nSub Main()\n  Shared = 3\n  Debug.Print Helper() & Shared\nEnd Sub\n"));
    ASSERT_TRUE(engine.compile());
    engine.vm()->setOutput([&](std::string_view s) { out += s; });
    ASSERT_TRUE(engine.run());
    EXPECT_EQ(out, "help3\n");

    Engine other;
    other.setErrorCallback([&](const ErrorReport& r) { errors.push_back(r); });
    // A Private variable is not shared. Under Option Explicit the use in main.bas is an undeclared
    // variable, reported against that file.
    ASSERT_TRUE(other.addModule("legacy.bas", "Private Hidden As Long\n"));
    ASSERT_TRUE(
        other.addModule("main.bas", "Option Explicit\nSub Main()\n  Hidden = 1\nEnd Sub\n"));
    EXPECT_FALSE(other.compile());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Variable not defined");
    EXPECT_EQ(errors[0].file, "main.bas");
}

TEST(Engine, DisassemblyNamesEveryOpcodeAndTraceFollowsExecution) {
    ScriptRun r("Function Sq(ByVal n As Long) As Long\n  Sq = n * n\nEnd Function\nSub Main()\n  "
                "Debug.Print Sq(4)\nEnd Sub\n",
                false);
    // The listing must name every opcode it meets; "<bad opcode>" would mark one it cannot name.
    // The trace stream then records each executed instruction, including Sq and its RET.
    std::string listing = disassemble(*r.engine.program());
    EXPECT_NE(listing.find("Function Sq"), std::string::npos);
    EXPECT_NE(listing.find("CALL"), std::string::npos);
    EXPECT_EQ(listing.find("<bad opcode>"), std::string::npos);
    std::ostringstream trace;
    r.engine.vm()->setTrace(&trace);
    ASSERT_TRUE(r.engine.run());
    EXPECT_EQ(r.output, " 16 \n");
    EXPECT_NE(trace.str().find("Sq "), std::string::npos);
    EXPECT_NE(trace.str().find("RET"), std::string::npos);
}
