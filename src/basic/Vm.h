#pragma once
// The bytecode interpreter. One BasicVm runs one Program on the calling thread; the host
// stops it from another thread with requestStop(). Run-time errors either go to the
// script's own handler (On Error) or end the run with an ErrorReport.

#include "basic/Builtins.h"
#include "basic/Errors.h"
#include "basic/Program.h"
#include "basic/RuntimeServices.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace basic {

// What the statement hook sees: the procedure and line about to run.
struct StatementInfo {
    const Function* function;
    int line;
    int callDepth;
    uint32_t pc = 0; // where the statement starts in the function's code
};

class BasicVm {
public:
    // `services` (may be null: none) must outlive the VM.
    BasicVm(const Program& program, const BuiltinRegistry& builtins,
            const RuntimeServices* services = nullptr);
    ~BasicVm();
    BasicVm(const BasicVm&) = delete;
    BasicVm& operator=(const BasicVm&) = delete;

    // Where Print and Debug.Print write; standard output when not set.
    void setOutput(std::function<void(std::string_view)> out) { output_ = std::move(out); }
    // Called before every statement while set (the debugger's and the host's hook).
    void setStatementHook(std::function<void(BasicVm&, const StatementInfo&)> hook);
    // Ends the run with error 1000 after this many steps (0: no limit). A step is a jump, a
    // loop iteration or a call, so every endless loop uses them up.
    void setStepLimit(uint64_t limit) {
        stepLimit_ = limit;
        tick_ = 1;
    }
    // At most 10,000; deeper calls raise Out of stack space.
    void setMaxCallDepth(int depth) { maxCallDepth_ = depth < 10000 ? depth : 10000; }
    // Called on the script's thread every few thousand steps while the script works: the
    // host's regular turn (events, messages). It may call requestStop().
    void setTickHandler(std::function<void()> handler) { tickHandler_ = std::move(handler); }
    // Waits on the script's thread (Sleep, Wait) while the host keeps its turn through the
    // tick handler; a stop request ends the wait and the run at once.
    void sleepFor(std::chrono::milliseconds duration);
    // Writes every executed instruction to `out` (nullptr: off).
    void setTrace(std::ostream* out) {
        trace_ = out;
        tick_ = 1;
    }
    // Thread-safe: the running script stops at its next statement with error 1000, and a
    // hook that waits for the host (a paused debugger) is woken.
    void requestStop();
    // Called by requestStop on the requesting thread; set to nullptr to remove.
    void setStopWaker(std::function<void()> waker);
    bool stopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

    // Runs the module initialisation (once) and then the named procedure. Returns false after
    // an unhandled error, which is described in `report`. `result` receives a Function's value.
    bool run(std::string_view procedure, ErrorReport& report, std::vector<Value> args = {},
             Value* result = nullptr);

    // For built-in functions and objects.
    void write(std::string_view text);
    const Program& program() const { return program_; }
    const RuntimeServices& services() const { return *services_; }
    uint64_t stepsExecuted() const { return executed_; }
    // Whether the running procedure's module has Option Compare Text.
    bool compareText() const { return !frames_.empty() && frames_.back().fn->compareText; }

    // For the debugger, on the script thread while it waits in the statement hook.
    struct FrameView {
        const Function* function;
        int line;            // the statement running there
        const Value* values; // parameters, then locals (Function::localNames)
    };
    // The frames of the current run; depth 0 is the innermost.
    int frameCount() const;
    FrameView frame(int depth) const;
    // Runs `snippet`, compiled by compileInScope for the function of frame `depth`, with
    // references to that frame's slots as its arguments. `constants` is the snippet's program's
    // table, which extends this program's. What it prints goes to `printed`; its errors end it
    // (unless the script's own handlers take them) and are described in `report`. The script's
    // Err, output line and frames are as before afterwards.
    bool runInFrame(const Function& snippet, const std::vector<Value>& constants, int depth,
                    std::string& printed, Value* result, ErrorReport& report);

    struct ErrState {
        int number = 0;
        std::string description;
        std::string source;
        int line = 0; // Erl: the last line number at or before the failing statement
    };
    const ErrState& err() const { return err_; }

    // State a library group keeps while a script runs (open files, the Dir search): made on
    // first use, destroyed when the outermost run ends.
    struct RunState {
        virtual ~RunState() = default;
    };
    template <class T> T& runState() {
        static const char key = 0;
        std::unique_ptr<RunState>& p = runStates_[&key];
        if (!p)
            p = std::make_unique<T>();
        return static_cast<T&>(*p);
    }

private:
    struct Frame {
        const Function* fn;
        const int32_t* ip;
        Value* base;
        uint8_t onError = 0; // 0 none, 1 Resume Next, 2 GoTo handler
        bool inHandler = false;
        int32_t handler = 0;
        uint32_t errorPc = 0;
        std::vector<uint32_t> gosubs;
    };
    struct HostStop {
        std::string message;
    };

    const Program& program_;
    const BuiltinRegistry& builtins_;
    const RuntimeServices* services_;
    std::vector<Value> globals_;
    std::unique_ptr<Value[]> stack_;
    Value* stackEnd_ = nullptr;
    Value* sp_ = nullptr;
    std::vector<Frame> frames_;
    size_t stopDepth_ = 0;
    bool initialised_ = false;
    bool ended_ = false;
    int maxCallDepth_ = 10000;
    ErrState err_;
    std::unordered_map<const void*, std::unique_ptr<RunState>> runStates_;

    std::function<void(std::string_view)> output_;
    std::string line_; // the output line being built
    size_t column_ = 0;

    std::function<void(BasicVm&, const StatementInfo&)> hook_;
    std::atomic<bool> stopRequested_{false};
    std::function<void()> tickHandler_;
    uint64_t stepLimit_ = 0;
    uint64_t executed_ = 0;
    int64_t tick_ = 1;
    int64_t tickSize_ = 1;
    std::ostream* trace_ = nullptr;
    const Value* constants_ = nullptr; // while running a debugger snippet: its table
    std::mutex wakerMutex_;
    std::function<void()> stopWaker_;

    template <bool Hooked> void execute();
    void pushFrame(const Function& fn, Value* base);
    bool tickSlow();
    void statementHook(const Function& fn, uint32_t pc);
    bool handleError(int number, const std::string& description, const std::string& source,
                     ErrorReport& report);
    void unwindAll();
    // v(args) and v(args) = x where v holds an object; `args` follow the object on the stack.
    // Returns the new stack top.
    Value* callDefaultMember(Value* args, int argc, bool isSet);
    void clearRange(Value* from, Value* to);
    void printValue(const Value& v);
    void printNewline();
    void flushOutput();
    void traceInstruction(const Function& fn, const int32_t* ip, const Value* sp);
    int lineOf(const Frame& f, uint32_t pc) const;
    void fillReport(ErrorReport& report, int number, const std::string& message);

    friend struct VmAccess;
};

} // namespace basic
