// The control's debugging: a Debugger for each run while debugging is on, the breakpoints and
// watches that outlive the runs, and the run commands of the menu.
#include "basic/Engine.h"
#include "basic/ScriptControl.h"

#include <algorithm>

namespace basic {

// Gives the name that breakpoints are filed under. A leading '?' is stripped from fileName_, and
// an empty result becomes "Untitled", so "?" alone also gives "Untitled".
std::string ScriptControl::codeFileName() const {
    std::string name = fileName_;
    if (!name.empty() && name.front() == '?')
        name.erase(0, 1);
    return name.empty() ? "Untitled" : name;
}

int ScriptControl::caretLine() const {
    const size_t end = std::min(code_.size(), size_t(std::max(selStart_, 0)));
    return 1 + int(std::count(code_.begin(), code_.begin() + long(end), '\n'));
}

// Adds the breakpoint when it is absent and removes it when present. The list under mutex_
// outlives runs. The running debugger, if any, is told afterwards under debugMutex_, once mutex_
// has been released, so this method never holds both locks at once.
void ScriptControl::ToggleBreakpoint(const std::string& file, int line) {
    std::pair<std::string, int> entry{file, line};
    bool set = false;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find(breakpoints_.begin(), breakpoints_.end(), entry);
        set = it == breakpoints_.end();
        if (set)
            breakpoints_.push_back(entry);
        else
            breakpoints_.erase(it);
    }
    // A shared lock is enough because debugger_ is replaced or reset only under the unique lock in
    // attachDebugger and releaseDebugger, so it stays valid for the whole call.
    std::shared_lock lock(debugMutex_);
    if (debugger_)
        debugger_->setBreakpoint(file, line, set);
}

// Returns a copy, so callers can iterate without holding mutex_.
std::vector<std::pair<std::string, int>> ScriptControl::Breakpoints() const {
    std::lock_guard lock(mutex_);
    return breakpoints_;
}

void ScriptControl::Resume() {
    std::shared_lock lock(debugMutex_);
    if (debugger_)
        debugger_->resume();
}

std::vector<FrameInfo> ScriptControl::CallStack() {
    std::shared_lock lock(debugMutex_);
    return debugger_ ? debugger_->callStack() : std::vector<FrameInfo>{};
}

// Evaluate and EvaluateExpression forward to the live debugger. Without one, the result carries
// only the error text.
EvalResult ScriptControl::Evaluate(const std::string& text, int frame) {
    std::shared_lock lock(debugMutex_);
    if (debugger_)
        return debugger_->evaluate(text, frame);
    EvalResult none;
    none.error = "No script is stopped.";
    return none;
}

EvalResult ScriptControl::EvaluateExpression(const std::string& text, int frame) {
    std::shared_lock lock(debugMutex_);
    if (debugger_)
        return debugger_->evaluateExpression(text, frame);
    EvalResult none;
    none.error = "No script is stopped.";
    return none;
}

// Each call takes the next id from nextWatch_. Watches added with stopWhenChanged also go into
// changeWatches_, and the running debugger then receives the whole new set of change expressions.
int ScriptControl::AddWatch(const std::string& expression, bool stopWhenChanged) {
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextWatch_++;
        watches_[id] = expression;
        if (stopWhenChanged)
            changeWatches_.insert(id);
    }
    updateChangeWatches();
    return id;
}

void ScriptControl::RemoveWatch(int id) {
    {
        std::lock_guard lock(mutex_);
        watches_.erase(id);
        changeWatches_.erase(id);
    }
    updateChangeWatches();
}

// The caller must hold mutex_. The at() lookup needs every id in changeWatches_ to have an entry
// in watches_, which AddWatch and RemoveWatch keep by changing both containers under one lock.
std::vector<std::string> ScriptControl::changeWatchExpressions() const {
    std::vector<std::string> expressions;
    for (int id : changeWatches_)
        expressions.push_back(watches_.at(id));
    return expressions;
}

// The running script's debugger follows the watches added or removed while it runs.
void ScriptControl::updateChangeWatches() {
    // The expressions are copied under mutex_ and handed to the debugger only after that lock is
    // released, so the two locks are not nested here.
    std::vector<std::string> expressions;
    {
        std::lock_guard lock(mutex_);
        expressions = changeWatchExpressions();
    }
    std::shared_lock lock(debugMutex_);
    if (debugger_)
        debugger_->setChangeWatches(std::move(expressions));
}

// Copies the map first and evaluates outside mutex_, so an evaluation never runs under that lock.
// The results come in ascending id order because std::map is sorted. With no debugger, each value
// carries the "No script is stopped." error.
std::vector<WatchValue> ScriptControl::Watches(int frame) {
    std::map<int, std::string> watches;
    {
        std::lock_guard lock(mutex_);
        watches = watches_;
    }
    std::vector<WatchValue> values;
    for (const auto& [id, expression] : watches)
        values.push_back(WatchValue{id, expression, EvaluateExpression(expression, frame)});
    return values;
}

// Configures a debugger for a run of `file`: the change watches, then only the breakpoints of that
// file, then the callbacks and the one-shot first stop. It is published under the unique
// debugMutex_ only at the end, so a thread holding the shared lock never sees a half-configured
// debugger.
void ScriptControl::attachDebugger(Engine& engine, const std::string& file) {
    auto debugger = std::make_unique<Debugger>(engine);
    {
        std::lock_guard lock(mutex_);
        debugger->setChangeWatches(changeWatchExpressions());
    }
    for (const auto& [bpFile, line] : Breakpoints())
        if (bpFile == file)
            debugger->setBreakpoint(bpFile, line, true);
    // The lambdas capture this and test OnStopped and OnResumed when they fire, so callbacks
    // assigned after attaching still take effect.
    debugger->onStopped = [this](const StopInfo& stop) {
        if (OnStopped)
            OnStopped(stop);
    };
    debugger->onResumed = [this] {
        if (OnResumed)
            OnResumed();
    };
    if (firstStop_ == FirstStop::FirstLine)
        debugger->stepInto();
    else if (firstStop_ == FirstStop::Line)
        debugger->runToLine(file, firstStopLine_);
    // The first-stop request is consumed by this run. A later run starts without a stop unless
    // debugCommand sets one again.
    firstStop_ = FirstStop::None;
    std::unique_lock lock(debugMutex_);
    debugger_ = std::move(debugger);
}

void ScriptControl::releaseDebugger() {
    std::unique_lock lock(debugMutex_);
    debugger_.reset();
}

// Toggling a breakpoint works whether or not debugging is on. Every other command needs
// debugging_.
void ScriptControl::debugCommand(int command) {
    if (command == menu::ToggleBreakpoint) {
        ToggleBreakpoint(codeFileName(), caretLine());
        return;
    }
    if (!debugging_)
        return;
    // With no run in progress, Pause has nothing to act on. The step commands start a run, and
    // attachDebugger reads firstStop_ and firstStopLine_ to decide where that run stops.
    if (Run() == 0) {
        // A step command starts Code, stopped at its first line or at the cursor.
        if (command == menu::Pause)
            return;
        // RunToCursor stops at the caret line; StepInto, StepOver and StepOut stop at the first
        // line. Both fields are reset after SetRun returns, so a later run does not inherit them.
        firstStop_ = command == menu::RunToCursor ? FirstStop::Line : FirstStop::FirstLine;
        firstStopLine_ = caretLine();
        SetRun(1);
        firstStop_ = FirstStop::None;
        return;
    }
    // During a run, commands go to the live debugger. Commands it does not know, and any command
    // when there is no debugger, do nothing.
    std::shared_lock lock(debugMutex_);
    if (!debugger_)
        return;
    switch (command) {
    case menu::Pause:
        debugger_->pause();
        break;
    case menu::StepInto:
        debugger_->stepInto();
        break;
    case menu::StepOver:
        debugger_->stepOver();
        break;
    case menu::StepOut:
        debugger_->stepOut();
        break;
    case menu::RunToCursor:
        debugger_->runToLine(codeFileName(), caretLine());
        break;
    default:
        break;
    }
}

} // namespace basic
