#pragma once
// The script editor's debugger: breakpoints, pausing, stepping, the call stack with each
// frame's locals, the immediate window and watches. It attaches to an Engine's VM through the
// statement hook; while the script is stopped its thread waits in that hook, and the host's
// requests (from any thread) are handed to it, because only the script thread may touch the
// script's values.

#include "basic/Engine.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace basic {

struct Breakpoint {
    std::string file;
    int line = 0; // a line that holds a statement
    bool enabled = true;
};

struct LocalInfo {
    std::string name;
    std::string type;  // "Long", "Variant/String", "Integer()"...
    std::string value; // as the locals window shows it: strings in quotes
};

struct FrameInfo {
    std::string procedure;
    std::string file;
    int line = 0;
    std::vector<LocalInfo> locals;
};

struct EvalResult {
    bool ok = false;
    std::string value;  // an expression's value as text (empty after a statement)
    std::string type;   // its TypeName
    std::string output; // what a statement printed ("? x", "Print x", Debug.Print)
    std::string error;  // when !ok: "Compile error: ..." or "Run-time error 'N': ..."
};

struct WatchValue {
    int id = 0;
    std::string expression;
    EvalResult result;
};

struct StopInfo {
    enum class Reason { Breakpoint, Step, Pause, RunToLine, WatchChanged };
    std::string file;
    int line = 0;
    std::string procedure;
    Reason reason = Reason::Pause;
    std::string watch; // WatchChanged: the expression whose value changed
};

class Debugger {
public:
    // Attach after Engine::compile(), before the run; detaches when destroyed, which must not
    // happen during a run.
    explicit Debugger(Engine& engine);
    ~Debugger();
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // A breakpoint on a line without a statement moves to the next line that has one in the
    // same procedure; false (and no breakpoint) when there is none. Disabling keeps the entry.
    bool setBreakpoint(const std::string& file, int line, bool enabled);
    void clearBreakpoints();
    std::vector<Breakpoint> breakpoints() const;

    // Any thread. Before a run or while it runs, pause and stepInto stop it at its next
    // statement, runToLine at the line, resume cancels them; stepOver and stepOut only act
    // while stopped. While stopped, all but pause let the script go on.
    void pause();
    void resume();
    void stepInto();
    void stepOver();
    void stepOut();
    void runToLine(const std::string& file, int line);

    // While stopped, from any thread (the script thread does the work; onStopped may call
    // them too). Empty, or an error result, when the script is not stopped.
    std::vector<FrameInfo> callStack();
    EvalResult evaluate(const std::string& text, int frame = 0);
    // Like evaluate, but the text is always read as a value: "n = 5" compares.
    EvalResult evaluateExpression(const std::string& text, int frame = 0);
    int addWatch(const std::string& expression);
    void removeWatch(int id);
    std::vector<WatchValue> watches(int frame = 0);

    bool isStopped() const;

    // Watches that stop the run when their value changes: evaluated before every new line in
    // the procedure running there; the first time a procedure is seen only notes the value it
    // starts from. Any thread; none (the default) costs nothing.
    void setChangeWatches(std::vector<std::string> expressions);

    // Both are called on the script thread: onStopped just before it waits, onResumed when it
    // goes on (also when the host stops the run while it waits).
    std::function<void(const StopInfo&)> onStopped;
    std::function<void()> onResumed;

private:
    enum class Mode { Run, Pause, StepInto, StepOver, StepOut, RunToLine };
    struct Snippet;

    Engine& engine_;
    BasicVm& vm_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Breakpoint> breakpoints_;
    Mode mode_ = Mode::Run;
    int modeDepth_ = 0;    // the frame depth a step started in
    int stoppedDepth_ = 0; // the frame depth of the statement stopped at
    std::string targetFile_;
    int targetLine_ = 0;
    bool stopped_ = false;
    bool resumeRequested_ = false;
    std::deque<std::function<void()>> work_;
    std::thread::id scriptThread_;
    std::map<int, std::string> watches_;
    int nextWatch_ = 1;
    std::vector<std::string> changeWatches_;

    // Script thread only.
    const Function* lastFunction_ = nullptr;
    int lastLine_ = 0;
    int lastDepth_ = 0;
    uint32_t lastPc_ = 0;
    bool evaluating_ = false;
    // The last value of each change watch in each procedure.
    std::map<std::pair<const Function*, std::string>, std::string> watchValues_;
    std::map<std::tuple<const Function*, std::string, bool>, std::shared_ptr<Snippet>> snippets_;

    void onStatement(const StatementInfo& info);
    bool shouldStop(const StatementInfo& info, bool newLine, StopInfo::Reason& why);
    void waitWhileStopped();
    // The first change watch whose value differs from the last one seen here ("" for none).
    std::string changedWatch(const StatementInfo& info);
    void command(Mode mode, bool startsRunning);
    template <class R> R onScriptThread(std::function<R()> work, R whenNotStopped);
    std::vector<FrameInfo> callStackHere();
    EvalResult evaluateHere(const std::string& text, int frame, bool expressionOnly);
    std::shared_ptr<Snippet> compileSnippet(const Function* scope, const std::string& text,
                                            bool expressionOnly, std::string& error);
    int statementLineAtOrAfter(const std::string& file, int line) const;
};

// How the locals and watch windows show values (also used for evaluate results).
std::string describeValue(const Program& program, const Value& value);
// A variable declared As Variant shows the type of its value after "Variant/".
std::string describeType(const Program& program, const Value& value, bool declaredVariant = false);

} // namespace basic
