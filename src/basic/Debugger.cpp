/*
 * Implements the debugger declared alongside it. A statement hook installed on the VM runs on the
 * script thread before each statement. It tracks lines, checks change watches, the current mode
 * and breakpoints, and when one of them calls for a stop it calls onStopped and then blocks in
 * waitWhileStopped. Host commands change the mode under mutex_ and notify wake_. Host queries are
 * queued as jobs that the stopped script thread runs, so only that thread touches the VM's values.
 * Immediate-window text is wrapped in a generated Sub or Function, compiled in the scope of a
 * frame's procedure, checked against the running program, cached, and run in that frame.
 */
#include "basic/Debugger.h"

#include "basic/Parser.h"

#include <future>
#include <stdexcept>

namespace basic {

namespace {

// The name of the procedure an immediate-window text is compiled into; scripts do not use
// names this long and odd.
constexpr const char* snippetName = "ZkDebuggerImmediateSnippet";

// Strips spaces and tabs (not other whitespace) from both ends; an all-blank text gives an empty
// string, so b is always at or after a.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

const char* notStopped = "The script is not stopped";

} // namespace

// An immediate-window text compiled for one procedure's frames.
struct Debugger::Snippet {
    Program program; // the script's program with the snippet as its last function
    // True when the text was compiled as a Function whose return value is the result; evaluateHere
    // then fills in value and type from it.
    bool isExpression = false;
};

// vm_ is a reference, so a missing VM (an engine not yet compiled) can only be rejected by
// throwing inside the initializer.
Debugger::Debugger(Engine& engine)
    : engine_(engine),
      vm_(engine.vm() ? *engine.vm() : throw std::logic_error("Debugger needs a compiled engine")) {
    vm_.setStatementHook([this](BasicVm&, const StatementInfo& info) { onStatement(info); });
    vm_.setStopWaker([this] {
        // Taking the lock orders this after a waiter's look at stopRequested().
        { std::lock_guard lock(mutex_); }
        wake_.notify_all();
    });
}

// Both callbacks capture this, so they are removed before the members go away.
Debugger::~Debugger() {
    vm_.setStopWaker(nullptr);
    vm_.setStatementHook(nullptr);
}

// ---- breakpoints ----

int Debugger::statementLineAtOrAfter(const std::string& file, int line) const {
    int best = 0;
    for (const Function& fn : engine_.program()->functions) {
        if (fn.file != file || fn.statements.empty() || fn.pos.line > line)
            continue;
        for (uint32_t pc : fn.statements) {
            int l = pc < fn.positions.size() ? fn.positions[pc].line : 0;
            if (l >= line && (best == 0 || l < best))
                best = l;
        }
    }
    return best;
}

bool Debugger::setBreakpoint(const std::string& file, int line, bool enabled) {
    int at = statementLineAtOrAfter(file, line);
    if (at == 0)
        return false;
    // The line is snapped before locking, and an entry on the snapped line is updated in place, so
    // no two entries ever share a file and line.
    std::lock_guard lock(mutex_);
    for (Breakpoint& b : breakpoints_) {
        if (b.file == file && b.line == at) {
            b.enabled = enabled;
            return true;
        }
    }
    breakpoints_.push_back(Breakpoint{file, at, enabled});
    return true;
}

void Debugger::clearBreakpoints() {
    std::lock_guard lock(mutex_);
    breakpoints_.clear();
}

std::vector<Breakpoint> Debugger::breakpoints() const {
    std::lock_guard lock(mutex_);
    // Returns a copy so the caller can iterate while the script thread reads breakpoints_ in
    // shouldStop.
    return breakpoints_;
}

// ---- running and stopping ----

bool Debugger::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

// While stopped, every mode but Pause sets resumeRequested_, which releases waitWhileStopped.
// While running, only commands with startsRunning change the mode, which is why stepOver and
// stepOut do nothing then. The notify happens after the lock is released.
void Debugger::command(Mode mode, bool startsRunning) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            if (mode == Mode::Pause) {
                if (resumeRequested_)
                    mode_ = mode; // not gone on yet: it stops again at its next statement
                return;
            }
            mode_ = mode;
            // StepOver later stops at this depth or shallower, StepOut only shallower. Example:
            // stopped at depth 2 and stepping over a call, the statements at depth 3 pass, and the
            // next one at depth 2 stops.
            modeDepth_ = stoppedDepth_;
            resumeRequested_ = true;
        } else if (startsRunning) {
            mode_ = mode;
        }
    }
    wake_.notify_all();
}

void Debugger::pause() {
    command(Mode::Pause, true);
}

void Debugger::resume() {
    command(Mode::Run, true);
}

void Debugger::stepInto() {
    command(Mode::StepInto, true);
}

void Debugger::stepOver() {
    command(Mode::StepOver, false);
}

void Debugger::stepOut() {
    command(Mode::StepOut, false);
}

void Debugger::runToLine(const std::string& file, int line) {
    int at = statementLineAtOrAfter(file, line);
    {
        std::lock_guard lock(mutex_);
        targetFile_ = file;
        // With no statement at or after the line, the raw line is kept as the target.
        targetLine_ = at ? at : line;
    }
    command(Mode::RunToLine, true);
}

// Called with mutex_ held. Pause stops even on a further statement of the same line; every other
// reason needs a new line. A StepOver or StepOut that does not stop here falls through to the
// breakpoints, so a breakpoint inside a stepped-over call still stops.
bool Debugger::shouldStop(const StatementInfo& info, bool newLine, StopInfo::Reason& why) {
    if (mode_ == Mode::Pause) {
        why = StopInfo::Reason::Pause;
        return true;
    }
    if (!newLine)
        return false;
    why = StopInfo::Reason::Step;
    switch (mode_) {
    case Mode::StepInto:
        return true;
    case Mode::StepOver:
        if (info.callDepth <= modeDepth_)
            return true;
        break;
    case Mode::StepOut:
        if (info.callDepth < modeDepth_)
            return true;
        break;
    case Mode::RunToLine:
        if (info.line == targetLine_ && info.function->file == targetFile_) {
            why = StopInfo::Reason::RunToLine;
            return true;
        }
        break;
    default:
        break;
    }
    for (const Breakpoint& b : breakpoints_) {
        if (b.enabled && b.line == info.line && b.file == info.function->file) {
            why = StopInfo::Reason::Breakpoint;
            return true;
        }
    }
    return false;
}

// Called before every statement on the script thread.
void Debugger::onStatement(const StatementInfo& info) {
    // Set while an immediate or watch snippet runs through this same hook, so its statements
    // neither stop nor disturb the line tracking below.
    if (evaluating_)
        return;
    // Stepping and breakpoints work by line: the further statements of a line are not new
    // stops, but a jump back to the line (a loop) is.
    bool newLine = info.function != lastFunction_ || info.line != lastLine_ ||
                   info.callDepth != lastDepth_ || info.pc <= lastPc_;
    // Recorded for every statement, including ones that do not stop, so the next comparison is
    // against the statement just run.
    lastFunction_ = info.function;
    lastLine_ = info.line;
    lastDepth_ = info.callDepth;
    lastPc_ = info.pc;
    StopInfo stop;
    // Evaluated outside the lock, because evaluation runs script code on this thread.
    if (newLine)
        stop.watch = changedWatch(info);
    {
        std::lock_guard lock(mutex_);
        // Lets onScriptThread recognise calls made from within onStopped.
        scriptThread_ = std::this_thread::get_id();
        // A host stop request wins: the run is ending, so it does not stop here.
        if (vm_.stopRequested())
            return;
        if (!stop.watch.empty())
            stop.reason = StopInfo::Reason::WatchChanged;
        else if (!shouldStop(info, newLine, stop.reason))
            return;
        stopped_ = true;
        stoppedDepth_ = info.callDepth;
        // After the stop the mode falls back to Run, so once resumed the script runs freely unless
        // the resuming command set a new mode.
        mode_ = Mode::Run;
        resumeRequested_ = false;
    }
    stop.file = info.function->file;
    stop.line = info.line;
    stop.procedure = info.function->name;
    // Called without the lock, so the handler may call callStack, evaluate or watches, which take
    // it.
    if (onStopped)
        onStopped(stop);
    waitWhileStopped();
    if (onResumed)
        onResumed();
}

void Debugger::setChangeWatches(std::vector<std::string> expressions) {
    std::lock_guard lock(mutex_);
    changeWatches_ = std::move(expressions);
}

// The list is copied under the lock and evaluated outside it, always in frame 0 and as
// expressions. Error texts are compared like values. The first sighting of an expression in a
// procedure only records it. Every changed value is updated, but only the first changed expression
// is reported.
std::string Debugger::changedWatch(const StatementInfo& info) {
    std::vector<std::string> expressions;
    {
        std::lock_guard lock(mutex_);
        if (changeWatches_.empty())
            return {};
        expressions = changeWatches_;
    }
    std::string changed;
    for (const std::string& expression : expressions) {
        const EvalResult r = evaluateHere(expression, 0, true);
        const std::string value = r.ok ? r.value : r.error;
        const auto [seen, first] = watchValues_.try_emplace({info.function, expression}, value);
        if (!first && seen->second != value) {
            seen->second = value;
            if (changed.empty())
                changed = expression;
        }
    }
    return changed;
}

// Runs the host's requests until it lets the script go on or stops it.
void Debugger::waitWhileStopped() {
    // Jobs run with the lock released so host threads can queue more work or send commands
    // meanwhile. The queue is drained before resume is checked, and the exit happens with the lock
    // still held. Because of this, any job queued while stopped_ was true is run before stopped_
    // is cleared.
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock,
                   [this] { return resumeRequested_ || vm_.stopRequested() || !work_.empty(); });
        while (!work_.empty()) {
            auto job = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        if (resumeRequested_ || vm_.stopRequested())
            break;
    }
    stopped_ = false;
    resumeRequested_ = false;
}

// Not stopped gives the fallback. On the script thread the work runs directly, since queuing it
// would wait on the thread itself. Otherwise a shared packaged_task is queued, because
// std::function needs a copyable target. The caller blocks on the future, which also carries back
// any exception the work throws.
template <class R> R Debugger::onScriptThread(std::function<R()> work, R whenNotStopped) {
    std::unique_lock lock(mutex_);
    if (!stopped_)
        return whenNotStopped;
    if (std::this_thread::get_id() == scriptThread_) {
        lock.unlock();
        return work(); // from onStopped: the script thread is ours already
    }
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
    std::future<R> result = task->get_future();
    work_.push_back([task] { (*task)(); });
    lock.unlock();
    wake_.notify_all();
    return result.get();
}

// ---- the call stack ----

std::vector<FrameInfo> Debugger::callStack() {
    return onScriptThread<std::vector<FrameInfo>>([this] { return callStackHere(); }, {});
}

std::vector<FrameInfo> Debugger::callStackHere() {
    const Program& program = *engine_.program();
    std::vector<FrameInfo> out;
    for (int d = 0; d < vm_.frameCount(); ++d) {
        BasicVm::FrameView view = vm_.frame(d);
        const Function& fn = *view.function;
        FrameInfo f{fn.name, fn.file, view.line, {}};
        // Parameters occupy the first slots and the other locals follow, so a local's declared
        // type is at localInit[i - params.size()]. A parameter counts as Variant only when it is
        // untyped and neither an array nor a ParamArray.
        for (int i = 0; i < fn.numSlots() && size_t(i) < fn.localNames.size(); ++i) {
            const std::string& name = fn.localNames[size_t(i)];
            if (name.empty() || name[0] == '(')
                continue; // the compiler's own slots: For limits, Select subjects...
            const Value& v = view.values[i];
            bool declaredVariant =
                size_t(i) < fn.params.size()
                    ? fn.params[size_t(i)].type == VType::Empty && !fn.params[size_t(i)].isArray &&
                          !fn.params[size_t(i)].paramArray
                    : fn.localInit[size_t(i) - fn.params.size()].t == VType::Empty;
            f.locals.push_back(LocalInfo{name, describeType(program, v, declaredVariant),
                                         describeValue(program, v)});
        }
        out.push_back(std::move(f));
    }
    return out;
}

// ---- the immediate window and watches ----

EvalResult Debugger::evaluate(const std::string& text, int frame) {
    // The error is preset so the same result doubles as the answer when the script is not stopped.
    EvalResult none;
    none.error = notStopped;
    return onScriptThread<EvalResult>(
        [this, text, frame] { return evaluateHere(text, frame, false); }, none);
}

EvalResult Debugger::evaluateExpression(const std::string& text, int frame) {
    EvalResult none;
    none.error = notStopped;
    return onScriptThread<EvalResult>(
        [this, text, frame] { return evaluateHere(text, frame, true); }, none);
}

int Debugger::addWatch(const std::string& expression) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so a removed id is never reused, and the map lists watches in
    // id order.
    watches_[nextWatch_] = expression;
    return nextWatch_++;
}

void Debugger::removeWatch(int id) {
    std::lock_guard lock(mutex_);
    watches_.erase(id);
}

std::vector<WatchValue> Debugger::watches(int frame) {
    std::vector<WatchValue> list;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, text] : watches_)
            list.push_back(WatchValue{id, text, {}});
    }
    // The preset errors make this list the not-stopped answer; the lambda works on its own copy
    // and fills in real results.
    for (WatchValue& w : list)
        w.result.error = notStopped;
    return onScriptThread<std::vector<WatchValue>>(
        [this, list, frame]() mutable {
            for (WatchValue& w : list)
                w.result = evaluateHere(w.expression, frame, true);
            return list;
        },
        list);
}

// Cached per scope, text and kind. scope must point into the running program's function array,
// since its index is found by pointer subtraction.
std::shared_ptr<Debugger::Snippet> Debugger::compileSnippet(const Function* scope,
                                                            const std::string& text,
                                                            bool expressionOnly,
                                                            std::string& error) {
    auto key = std::make_tuple(scope, text, expressionOnly);
    if (auto it = snippets_.find(key); it != snippets_.end())
        return it->second;

    const Program& running = *engine_.program();
    int scopeIndex = int(scope - running.functions.data());
    std::string body = trimmed(text);
    if (body.find_first_of("\r\n") != std::string::npos) {
        error = "Compile error: One line only";
        return nullptr;
    }
    if (!body.empty() && body[0] == '?')
        body = "Print " + body.substr(1);
    const std::string name = snippetName;
    auto parse = [&](bool asExpression) {
        std::string source =
            asExpression ? "Function " + name + "()\n" + name + " = " + body + "\nEnd Function\n"
                         : "Sub " + name + "()\n" + body + "\nEnd Sub\n";
        return parseModule(source, scope->file);
    };
    auto build = [&](bool asExpression) {
        Module m = parse(asExpression);
        // The Function form must yield exactly one statement, the assignment to the snippet's
        // name; anything else means the text was not a single expression.
        if (m.procs.size() != 1 || (asExpression && m.procs[0].body.size() != 1))
            throw CompileError(scope->file, SourcePos{}, "Expected: expression");
        auto s = std::make_shared<Snippet>();
        s->program = engine_.compileInScope(scopeIndex, m.procs[0]);
        s->isExpression = asExpression;
        return s;
    };

    std::shared_ptr<Snippet> snippet;
    try {
        if (expressionOnly) {
            snippet = build(true);
        } else {
            // A statement unless it reads as a value: "x = 5" assigns, "x", "F(2)" and
            // "x + 1" show a value, "MySub 1" calls.
            bool statementParses = false;
            bool bareCall = false;
            try {
                Module m = parse(false);
                statementParses = true;
                bareCall = m.procs.size() == 1 && m.procs[0].body.size() == 1 &&
                           m.procs[0].body[0]->kind == StmtKind::Call;
            } catch (const CompileError&) {
            }
            if (!statementParses) {
                // Text that does not parse as a statement is tried as an expression. A bare call
                // is tried as a value first, so "MySub 1", which is no valid expression, falls
                // back to the Sub form.
                snippet = build(true);
            } else if (bareCall) {
                try {
                    snippet = build(true);
                } catch (const CompileError&) {
                    snippet = build(false);
                }
            } else {
                snippet = build(false);
            }
        }
    } catch (const CompileError& e) {
        error = std::string("Compile error: ") + e.what();
        return nullptr;
    }

    // The snippet runs against the running program: everything but the snippet itself must
    // be the same (a Static in the snippet would add module storage the VM does not have).
    const Program& p = snippet->program;
    // The snippet program may add literals to the constants and exactly one function. Every other
    // function must have identical code and the same number of globals. Failures are not cached
    // and recompile on each request.
    bool same = p.functions.size() == running.functions.size() + 1 &&
                p.globalInit.size() == running.globalInit.size() &&
                p.constants.size() >= running.constants.size();
    for (size_t i = 0; same && i < running.functions.size(); ++i)
        same = p.functions[i].code == running.functions[i].code;
    if (!same) {
        error = "Compile error: Invalid in the immediate window";
        return nullptr;
    }
    snippets_[key] = snippet;
    return snippet;
}

EvalResult Debugger::evaluateHere(const std::string& text, int frame, bool expressionOnly) {
    EvalResult r;
    // Frames 0 to frameCount()-1 exist; any other index is answered without compiling.
    if (frame < 0 || frame >= vm_.frameCount()) {
        r.error = "No such frame";
        return r;
    }
    const Function* scope = vm_.frame(frame).function;
    auto snippet = compileSnippet(scope, text, expressionOnly, r.error);
    if (!snippet)
        return r;
    Value result;
    ErrorReport report;
    evaluating_ = true;
    // Runs the snippet's last function, the snippet itself, with the snippet's own constants in
    // the chosen frame, capturing printed output into r.output.
    r.ok = vm_.runInFrame(snippet->program.functions.back(), snippet->program.constants, frame,
                          r.output, &result, report);
    evaluating_ = false;
    if (!r.ok) {
        r.error = "Run-time error '" + std::to_string(report.number) + "': " + report.message;
    } else if (snippet->isExpression) {
        r.value = describeValue(*engine_.program(), result);
        r.type = describeType(*engine_.program(), result);
    }
    return r;
}

} // namespace basic
