/*
 * Executes compiled BASIC functions on one preallocated Value stack. run() finds a procedure by
 * case-insensitive name, runs the init function once per VM, and pushes a frame. It then drives
 * execute<>, a switch loop that caches the frame, instruction pointer and stack pointer in locals
 * and writes them back (SYNC) before anything can throw or inspect them. RuntimeError and
 * allocation failures thrown by instructions are caught in run and passed to handleError, which
 * either unwinds to the nearest active On Error frame or fills an ErrorReport. A countdown in
 * tick_ charges taken jumps, loop ends and calls against the step budget and polls for stop
 * requests; turning on a hook or trace makes the fast loop return so that run re-enters
 * execute<true>. PRINT output is buffered in line_ until a newline.
 */
#include "basic/Vm.h"

#include "basic/Arrays.h"
#include "basic/Convert.h"
#include "basic/Disassembler.h"
#include "basic/ObjectValue.h"
#include "basic/Opcodes.h"
#include "basic/Operators.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <thread>

namespace basic {

// This is the default for objects that cannot be enumerated. raise throws, so the function never
// returns a value.
std::vector<Value> BasicObject::enumerate(BasicVm&) {
    raise(err::NoSuchMember);
}

namespace {

// This is 2^19 = 524288 slots of 16 bytes each, 8 MiB in total, allocated by the first run.
constexpr size_t stackSlots = size_t(1) << 19;
// The number of charged steps between slow-path checks, unless a step limit leaves fewer.
constexpr int64_t tickChunk = 4096;
// The cap on pending GoSub return addresses per frame, checked by GOSUB.
constexpr size_t maxGoSubDepth = 100000;
// Stands in when the host passes null services, so services_ is never null.
const RuntimeServices noServices;

// Releases a heap payload and marks the slot Empty. Instructions such as PUSH_INT later write only
// t and i into free slots, so a popped slot must not keep a heap tag.
inline void drop(Value& v) {
    if (isHeapType(v.t))
        release(v.h);
    v.t = VType::Empty;
}

// Resolves a ByRef argument to the Value it names. A RefSlot carries a raw pointer. A RefElem
// carries the array or record in h, with pad choosing which (0 array, 1 record) and extra the
// index. Array indices are checked against the current data size; record field indices are not.
Value& refTarget(const Value& r) {
    if (r.t == VType::RefSlot)
        return *r.ref;
    if (r.pad == 0) {
        auto* a = static_cast<ArrayObj*>(r.h);
        if (r.extra >= a->data.size())
            raise(err::SubscriptOutOfRange);
        return a->data[r.extra];
    }
    return static_cast<RecordObj*>(r.h)->fields[r.extra];
}

// Stores `v` into a variable of declared type `declared` (Empty: a Variant). Array and record
// variables take only arrays and records: the VM reads them without checking.
void storeConverted(Value& dst, Value&& v, VType declared) {
    // When the target is a Variant or the tags already match, the value is moved in unchanged;
    // otherwise convertTo builds the declared type and may raise.
    if (declared == VType::Empty || v.t == declared)
        dst = std::move(v);
    else
        dst = convertTo(v, declared);
}

// Implements s = s & v in place. When s solely owns its StrObj, the text is appended directly.
// Otherwise a new string is built with double the needed capacity and at least 16, so chains of
// appends are amortised. For example, adding 3 characters to a shared 10-character string reserves
// 26. Numbers are turned into text with toStr first.
void appendTo(Value& s, const Value& v) {
    if (s.t == VType::String && (v.t == VType::String || v.isNumericTag())) {
        std::string_view add;
        std::string tmp;
        if (v.t == VType::String) {
            add = v.strView();
        } else {
            tmp = toStr(v);
            add = tmp;
        }
        // An empty String has no heap object, so its length is 0.
        size_t cur = s.h ? static_cast<StrObj*>(s.h)->s.size() : 0;
        if (cur + add.size() > maxStringLength)
            raise(err::OutOfStringSpace);
        // A reference count of 1 means no other Value shares this text, so changing it in place
        // cannot be seen anywhere else.
        if (s.h && s.h->refs == 1) {
            static_cast<StrObj*>(s.h)->s.append(add);
        } else {
            std::string n;
            n.reserve(std::max<size_t>(16, (cur + add.size()) * 2));
            n.append(s.strView());
            n.append(add);
            s = Value::str(std::move(n));
        }
        return;
    }
    // Any other combination, such as a non-String left side or a Null or object on the right, goes
    // through the general concat, with the same length limit.
    Value r = concat(s, v);
    if (r.t == VType::String && r.strView().size() > maxStringLength)
        raise(err::OutOfStringSpace);
    s = std::move(r);
}

// Operands of the Double opcodes: Integer and Long values are read as they are.
inline double num(const Value& v) {
    // Any tag other than Double is read through the 32-bit i field.
    return v.t == VType::Double ? v.d : double(v.i);
}
inline int32_t whole(const Value& v) {
    return v.i;
}

// Evaluates a BinOp comparison code on 64-bit integers. Any code other than Lt, Le, Gt, Ge and Eq
// is treated as Ne.
inline bool holds(int cond, int64_t a, int64_t b) {
    switch (BinOp(cond)) {
    case BinOp::Lt:
        return a < b;
    case BinOp::Le:
        return a <= b;
    case BinOp::Gt:
        return a > b;
    case BinOp::Ge:
        return a >= b;
    case BinOp::Eq:
        return a == b;
    default:
        return a != b;
    }
}

// Boolean and Null are decided without a call, with Null counting as false. Every other value goes
// through toBool, which may raise.
bool truthOf(const Value& v) {
    if (v.t == VType::Boolean)
        return v.i != 0;
    if (v.t == VType::Null)
        return false;
    return toBool(v);
}

} // namespace

// Globals start as a copy of program.globalInit. The Program and the builtin registry are held by
// reference and must outlive the VM.
BasicVm::BasicVm(const Program& program, const BuiltinRegistry& builtins,
                 const RuntimeServices* services)
    : program_(program), builtins_(builtins), services_(services ? services : &noServices),
      globals_(program.globalInit) {
    // Frames never move: the loop keeps a pointer to the current one.
    frames_.reserve(size_t(maxCallDepth_) + 1);
}

// Releases everything pushed since the outermost frame, then whatever else lies below sp_, so no
// heap payload on the stack outlives the VM.
BasicVm::~BasicVm() {
    unwindAll();
    if (stack_)
        clearRange(stack_.get(), sp_);
}

// Setting tick_ to 1 sends the next TICK to tickSlow, which returns true once a hook is set.
// execute<false> then returns, and run re-enters with execute<true>.
void BasicVm::setStatementHook(std::function<void(BasicVm&, const StatementInfo&)> hook) {
    hook_ = std::move(hook);
    tick_ = 1; // a running fast loop notices at its next step
}

// Sleeps in slices of at most 10 ms, running the tick handler and checking for a stop request
// before each slice, so a long Sleep can be interrupted. For example, 25 ms sleeps 10, 10 and 5. A
// stop throws HostStop.
void BasicVm::sleepFor(std::chrono::milliseconds duration) {
    constexpr std::chrono::milliseconds slice{10};
    auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        if (tickHandler_)
            tickHandler_();
        if (stopRequested_.load(std::memory_order_relaxed))
            throw HostStop{errorText(err::Stopped)};
        auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, slice));
    }
}

// Tracks column_ for PRINT_TAB, and flushes the buffered line at each newline.
void BasicVm::write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            printNewline();
        } else {
            line_ += c;
            ++column_;
        }
    }
}

void BasicVm::printNewline() {
    line_ += '\n';
    flushOutput();
    column_ = 0;
}

// Sends the buffered text to output_ when one is set, otherwise to standard output. An empty
// buffer sends nothing.
void BasicVm::flushOutput() {
    if (line_.empty())
        return;
    if (output_)
        output_(line_);
    else
        std::cout << line_ << std::flush;
    line_.clear();
}

// Objects print through their plain value. Numbers get a leading space unless negative, plus a
// trailing space, so 5 prints " 5 " and -5 prints "-5 ". Missing prints "Error 448". Arrays,
// records and reference tags raise Type mismatch.
void BasicVm::printValue(const Value& v) {
    if (v.t == VType::Object) {
        printValue(plainValue(v));
        return;
    }
    std::string s;
    switch (v.t) {
    case VType::Empty:
        break;
    case VType::Null:
        s = "Null";
        break;
    case VType::Missing:
        s = "Error 448";
        break;
    case VType::String:
        s = std::string(v.strView());
        break;
    case VType::Boolean:
    case VType::Date:
        s = toStr(v);
        break;
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Currency:
        s = toStr(v);
        if (s[0] != '-')
            s.insert(s.begin(), ' ');
        s += ' ';
        break;
    default:
        raise(err::TypeMismatch);
    }
    write(s);
}

// Handles v(args) and v(args) = x on an object by calling its member "". The stack layout is the
// object at args[-1], then argc arguments, then for a set the value at args[argc]. The arguments
// are moved into a vector, and every slot from the object up is cleared. A get leaves the result
// at args[-1] and returns args as the new sp; a set returns args - 1.
Value* BasicVm::callDefaultMember(Value* args, int argc, bool isSet) {
    Value& ov = args[-1];
    if (!ov.h)
        raise(err::ObjectNotSet);
    Value obj = ov; // keeps the object alive during the call
    std::vector<Value> list;
    list.reserve(size_t(argc));
    for (int k = 0; k < argc; ++k)
        list.push_back(std::move(args[k]));
    Value* top = args + argc + (isSet ? 1 : 0);
    Value r;
    if (isSet)
        static_cast<BasicObject*>(obj.h)->assign(*this, "", list, top[-1]);
    else
        r = static_cast<BasicObject*>(obj.h)->invoke(*this, "", list);
    // This also drops the object's stack slot. The local copy obj keeps the object alive until
    // this function returns.
    clearRange(args - 1, top);
    if (isSet)
        return args - 1;
    args[-1] = std::move(r);
    return args;
}

void BasicVm::clearRange(Value* from, Value* to) {
    for (Value* p = from; p < to; ++p)
        drop(*p);
}

// Drops every value pushed since the outermost frame's base and empties frames_. With no frames,
// the stack is left alone.
void BasicVm::unwindAll() {
    if (!frames_.empty()) {
        clearRange(frames_.front().base, sp_);
        sp_ = frames_.front().base;
    }
    frames_.clear();
}

// Falls back to the function's own position when pc has no entry in positions.
int BasicVm::lineOf(const Frame& f, uint32_t pc) const {
    if (pc < f.fn->positions.size())
        return f.fn->positions[pc].line;
    return f.fn->pos.line;
}

// Used by run for entry frames, whose arguments already sit at base. Locals are copied from
// localInit right after the parameters, and sp_ is left just past them. OutOfStackSpace is raised
// before anything changes when the call depth or the function's maxStack would not fit.
void BasicVm::pushFrame(const Function& fn, Value* base) {
    if (int(frames_.size()) >= maxCallDepth_ || base + fn.maxStack > stackEnd_)
        raise(err::OutOfStackSpace);
    Value* p = base + fn.params.size();
    for (const Value& v : fn.localInit)
        *p++ = v;
    sp_ = p;
    Frame f;
    f.fn = &fn;
    f.ip = fn.code.data();
    f.base = base;
    frames_.push_back(std::move(f));
}

// The slow path of TICK, taken when tick_ runs out. It charges the finished chunk to executed_,
// runs tickHandler_, and throws HostStop on a stop request or when stepLimit_ is reached. It then
// refills tick_, shortened so that the limit is hit exactly: with limit 10000 and 8192 executed,
// tickSize_ becomes 1808. The return value tells whether a hook or trace is on.
bool BasicVm::tickSlow() {
    executed_ += uint64_t(tickSize_);
    if (tickHandler_)
        tickHandler_();
    if (stopRequested_.load(std::memory_order_relaxed))
        throw HostStop{errorText(err::Stopped)};
    if (stepLimit_ && executed_ >= stepLimit_)
        throw HostStop{"Step limit reached"};
    tickSize_ = tickChunk;
    if (stepLimit_ && stepLimit_ - executed_ < uint64_t(tickChunk))
        tickSize_ = int64_t(stepLimit_ - executed_);
    tick_ = tickSize_;
    return hook_ || trace_;
}

// Calls hook_ only at statement starts, found by binary search in the sorted statements list. The
// depth is counted from stopDepth_, so the entry frame of this run is depth 1. A stop requested
// during the hook is thrown right after it returns.
void BasicVm::statementHook(const Function& fn, uint32_t pc) {
    if (!std::binary_search(fn.statements.begin(), fn.statements.end(), pc))
        return;
    StatementInfo info{&fn, pc < fn.positions.size() ? fn.positions[pc].line : 0,
                       int(frames_.size() - stopDepth_), pc};
    hook_(*this, info);
    if (stopRequested_.load(std::memory_order_relaxed))
        throw HostStop{errorText(err::Stopped)};
}

// Writes the function name, the disassembled instruction and the operand depth above the frame
// base.
void BasicVm::traceInstruction(const Function& fn, const int32_t* ip, const Value* sp) {
    uint32_t pc = uint32_t(ip - fn.code.data());
    *trace_ << fn.name << " " << disassembleInstruction(program_, fn, pc) << "    ; depth "
            << (sp - frames_.back().base) << "\n";
}

// File, line and column come from the innermost frame. The call stack lists one entry per frame of
// this run, innermost first; frames below stopDepth_ are left out.
void BasicVm::fillReport(ErrorReport& report, int number, const std::string& message) {
    report = ErrorReport{};
    report.kind = ErrorReport::Kind::Runtime;
    report.number = number;
    report.message = message;
    for (size_t i = frames_.size(); i-- > stopDepth_;) {
        const Frame& f = frames_[i];
        uint32_t pc = uint32_t(f.ip - f.fn->code.data());
        if (i + 1 < frames_.size() && pc > 0)
            --pc; // callers stand just after their CALL
        SourcePos pos = pc < f.fn->positions.size() ? f.fn->positions[pc] : f.fn->pos;
        if (i + 1 == frames_.size()) {
            report.file = f.fn->file;
            report.line = pos.line;
            report.column = pos.column;
        }
        report.callStack.push_back(StackEntry{f.fn->name, f.fn->file, pos.line});
    }
}

// Looks for an active handler from the innermost frame outwards. Frames without one are
// left; the handling frame continues at its handler or after the failing statement.
bool BasicVm::handleError(int number, const std::string& description, const std::string& source,
                          ErrorReport& report) {
    // Only a caller's saved ip needs stepping back, so the innermost index is kept for comparison
    // below.
    size_t innermost = frames_.size() - 1;
    size_t i = frames_.size();
    // Scans outwards for a frame with an active handler; a frame already inside its handler does
    // not catch a second error. If none is found, i ends at stopDepth_ - 1, which wraps to
    // size_t(-1) when stopDepth_ is 0. Both cases are caught by the check that follows.
    while (i-- > stopDepth_) {
        Frame& f = frames_[i];
        if (f.onError != 0 && !f.inHandler)
            break;
    }
    if (i == size_t(-1) || i < stopDepth_ || frames_.empty()) {
        fillReport(report, number, description);
        return false;
    }
    // Pops every frame inside the handling one and releases its stack values.
    for (size_t k = frames_.size(); k-- > i + 1;) {
        clearRange(frames_[k].base, sp_);
        sp_ = frames_[k].base;
        frames_.pop_back();
    }
    Frame& f = frames_.back();
    // Keeps only the handling frame's parameters and locals and drops its temporaries, so the
    // handler or the next statement starts with an empty operand stack.
    Value* top = f.base + f.fn->numSlots();
    clearRange(top, sp_);
    sp_ = top;
    // These fields are what Err.Number, Err.Description and Err.Source read.
    err_.number = number;
    err_.description = description;
    err_.source = source;
    const auto& code = f.fn->code;
    uint32_t pc = uint32_t(f.ip - code.data());
    if (i != innermost && pc > 0)
        --pc; // a caller's ip stands after its CALL: step back into the failing statement
    err_.line = 0;
    for (const auto& [offset, lineNumber] : f.fn->lineNumbers)
        if (offset <= pc)
            err_.line = lineNumber;
    const auto& st = f.fn->statements;
    // Mode 1 continues at the statement after the failing one, or at the last instruction when no
    // statement follows. Any other mode enters the handler and remembers errorPc for Resume.
    if (f.onError == 1) {
        auto next = std::upper_bound(st.begin(), st.end(), pc);
        f.ip = code.data() + (next == st.end() ? code.size() - 1 : *next);
    } else {
        f.inHandler = true;
        f.errorPc = pc;
        f.ip = code.data() + f.handler;
    }
    return true;
}

// Runs one procedure by name. stopDepth_ records how many frames existed before this call, and
// every loop and unwind here stops at that depth, so frames that belong to an enclosing run are
// left alone.
bool BasicVm::run(std::string_view procedure, ErrorReport& report, std::vector<Value> args,
                  Value* result) {
    if (!stack_) {
        // Made on the first run: hosts that only compile (or never run) pay nothing for it.
        stack_.reset(new Value[stackSlots]);
        stackEnd_ = stack_.get() + stackSlots;
        sp_ = stack_.get();
    }
    // Files the script left open are closed when the outermost run ends, however it ends.
    struct RunEnd {
        BasicVm& vm;
        bool outermost;
        ~RunEnd() {
            if (outermost)
                vm.runStates_.clear();
        }
    } runEnd{*this, frames_.empty()};
    // END sets ended_. It is checked afterwards to tell an End statement apart from a normal
    // return.
    ended_ = false;
    stopDepth_ = frames_.size();
    RunningVmScope runningVm(*this); // objects used as values call their default member here
    // Pushes the arguments, pushes the frame, and runs the dispatch loop until the frames fall
    // back to stopDepth_ or End is executed. RuntimeError, bad_alloc and length_error are offered
    // to handleError: when a handler takes them, the loop resumes there; otherwise the loop ends.
    // HostStop is never handled.
    auto invoke = [&](int index, std::vector<Value>& callArgs) -> bool {
        const Function& fn = program_.functions[size_t(index)];
        Value* base = sp_;
        // A wrong argument count is reported against the callee's declaration before anything is
        // pushed, and the report carries no call stack.
        if (callArgs.size() != fn.params.size()) {
            report = ErrorReport{};
            report.number = err::WrongArgumentCount;
            report.message = errorText(err::WrongArgumentCount);
            report.file = fn.file;
            report.line = fn.pos.line;
            return false;
        }
        for (Value& a : callArgs)
            *sp_++ = std::move(a);
        try {
            pushFrame(fn, base);
        } catch (const RuntimeError& e) {
            clearRange(base, sp_);
            sp_ = base;
            fillReport(report, e.number, e.what());
            return false;
        }
        while (true) {
            try {
                // The fast loop returns when a hook or trace is switched on during the run.
                while (frames_.size() > stopDepth_ && !ended_) {
                    if (hook_ || trace_)
                        execute<true>();
                    else
                        execute<false>();
                }
                break;
            } catch (const RuntimeError& e) {
                if (!handleError(e.number, e.what(), e.source, report))
                    break;
                continue;
            } catch (const std::bad_alloc&) {
                if (!handleError(err::OutOfMemory, errorText(err::OutOfMemory), {}, report))
                    break;
                continue;
            } catch (const std::length_error&) {
                if (!handleError(err::OutOfMemory, errorText(err::OutOfMemory), {}, report))
                    break;
                continue;
            } catch (const HostStop& s) {
                fillReport(report, err::Stopped, s.message);
                break;
            }
        }
        // Frames left above stopDepth_ mean an unhandled error or a stop ended the loop. They are
        // discarded, and buffered output is flushed before failing.
        if (frames_.size() > stopDepth_) {
            // Ended by an error: drop the frames of this run.
            while (frames_.size() > stopDepth_) {
                clearRange(frames_.back().base, sp_);
                sp_ = frames_.back().base;
                frames_.pop_back();
            }
            flushOutput();
            return false;
        }
        // After End there is no result, so everything this call pushed is cleared.
        if (ended_) {
            clearRange(base, sp_);
            sp_ = base;
        }
        return true;
    };
    // program_.initFunction runs once per VM, before the first procedure. If it fails, that
    // failure ends this run with its report, and later runs do not retry it.
    if (!initialised_) {
        initialised_ = true;
        std::vector<Value> none;
        if (!invoke(program_.initFunction, none))
            return false;
    }
    // Names match regardless of case. The init function cannot be called by name, and when two
    // names match, the later index wins.
    int index = -1;
    for (size_t i = 0; i < program_.functions.size(); ++i) {
        const std::string& n = program_.functions[i].name;
        if (n.size() == procedure.size() &&
            std::equal(n.begin(), n.end(), procedure.begin(),
                       [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       }) &&
            int(i) != program_.initFunction)
            index = int(i);
    }
    if (index < 0) {
        report = ErrorReport{};
        report.number = err::SubNotDefined;
        report.message = errorText(err::SubNotDefined) + ": " + std::string(procedure);
        return false;
    }
    Value* base = sp_;
    bool ok = invoke(index, args);
    // For a Function, RET leaves its result on the stack; it is moved to *result, or simply
    // dropped when result is null. For Subs, anything left above base is cleared.
    if (ok && !ended_ && program_.functions[size_t(index)].isFunction && sp_ > base) {
        if (result)
            *result = std::move(*(sp_ - 1));
        drop(*(sp_ - 1));
        --sp_;
    } else if (ok && sp_ > base) {
        clearRange(base, sp_);
        sp_ = base;
    }
    flushOutput();
    return ok;
}

// By the time OPERAND is used, ip already points past the opcode, so OPERAND(0) is the first
// operand word.
#define OPERAND(n) (ip[n])
// Jump targets are offsets into the current function's code.
#define JUMP(target) (ip = code + (target))

// Runs instructions for the top frame and for any frames it calls. It stops when RET returns to
// stopDepth_, on END, on an exception, or in the unhooked loop when tickSlow reports a hook or
// trace. The Hooked version syncs state, traces and calls the statement hook before every
// instruction.
template <bool Hooked> void BasicVm::execute() {
    Frame* fr = &frames_.back();
    const Function* fn = fr->fn;
    const int32_t* code = fn->code.data();
    const int32_t* ip = fr->ip;
    Value* base = fr->base;
    Value* sp = sp_;
    // When constants_ is set, it replaces the program's constant table.
    const Value* consts = constants_ ? constants_ : program_.constants.data();
    Value* globals = globals_.data();
    // opStart marks the start of the current instruction. SYNC stores it, so errors and
    // handleError see the failing instruction rather than a partly decoded one.
    const int32_t* opStart = ip;

    // Keeps the frame and the stack pointer in the VM up to date before anything that can
    // throw or look at them.
#define SYNC() (fr->ip = opStart, sp_ = sp)
// REFRESH reloads every cached local after frames_ changes on a call or return.
#define REFRESH()                                                                                  \
    do {                                                                                           \
        fr = &frames_.back();                                                                      \
        fn = fr->fn;                                                                               \
        code = fn->code.data();                                                                    \
        ip = fr->ip;                                                                               \
        base = fr->base;                                                                           \
        sp = sp_;                                                                                  \
    } while (0)

    // A step of the host's budget: jumps, loop ends and calls. The slow path checks the stop
    // request and the limit, and leaves this loop when a hook or trace was switched on.
#define TICK()                                                                                     \
    do {                                                                                           \
        if (--tick_ <= 0) {                                                                        \
            fr->ip = ip;                                                                           \
            sp_ = sp;                                                                              \
            if (tickSlow() && !Hooked)                                                             \
                return;                                                                            \
        }                                                                                          \
    } while (0)

    // Every instruction that can raise an error calls SYNC() first, so that the frame and the
    // stack pointer describe the failing instruction when the error leaves this function.
    {
        for (;;) {
            opStart = ip;
            // In hooked mode, the frame and sp_ are synced before every instruction, so the hook
            // and the trace see the current state.
            if constexpr (Hooked) {
                sp_ = sp;
                fr->ip = ip;
                if (trace_)
                    traceInstruction(*fn, ip, sp);
                if (hook_)
                    statementHook(*fn, uint32_t(ip - code));
            }
            switch (Op(*ip++)) {
            case Op::PUSH_CONST:
                *sp++ = consts[OPERAND(0)];
                ++ip;
                break;
            // Raw tag and payload writes are possible because free slots above sp hold no heap
            // payload: pops either drop a slot or move out of it.
            case Op::PUSH_INT:
                sp->t = VType::Integer;
                sp->i = OPERAND(0);
                ++sp, ++ip;
                break;
            case Op::PUSH_LONG:
                sp->t = VType::Long;
                sp->i = OPERAND(0);
                ++sp, ++ip;
                break;
            case Op::POP:
                drop(*--sp);
                break;
            case Op::DUP:
                *sp = sp[-1];
                ++sp;
                break;
            case Op::LOAD_LOCAL:
                *sp++ = base[OPERAND(0)];
                ++ip;
                break;
            case Op::STORE_LOCAL:
                base[OPERAND(0)] = std::move(*--sp);
                ++ip;
                break;
            case Op::LOAD_GLOBAL:
                *sp++ = globals[OPERAND(0)];
                ++ip;
                break;
            case Op::STORE_GLOBAL:
                globals[OPERAND(0)] = std::move(*--sp);
                ++ip;
                break;
            // A ByRef parameter holds a RefSlot or RefElem, and reads follow it; a slot holding a
            // plain value is read directly. SYNC comes first because refTarget can raise for an
            // array index that is out of range.
            case Op::LOAD_REF: {
                const Value& s = base[OPERAND(0)];
                ++ip;
                if (s.t == VType::RefSlot || s.t == VType::RefElem) {
                    SYNC();
                    *sp++ = refTarget(s);
                } else {
                    *sp++ = s;
                }
                break;
            }
            // Stores through the reference, converting to the target's declared type in aux, or
            // not at all for a Variant. For example, Double 2.5 stored into a ByRef Integer goes
            // through convertTo. The source slot is then dropped, whether it was moved from or
            // converted from.
            case Op::STORE_REF: {
                Value& s = base[OPERAND(0)];
                ++ip;
                --sp;
                if (s.t == VType::RefSlot || s.t == VType::RefElem) {
                    SYNC();
                    storeConverted(refTarget(s), std::move(*sp), VType(s.aux));
                    drop(*sp);
                } else {
                    s = std::move(*sp);
                }
                break;
            }
            // Pushes a reference to a local so it can be passed ByRef, with OPERAND(1) as the
            // declared type. A local that is already a reference is passed on as is, so references
            // never point at references.
            case Op::REF_LOCAL: {
                Value& s = base[OPERAND(0)];
                if (s.t == VType::RefSlot || s.t == VType::RefElem) {
                    *sp++ = s;
                } else {
                    Value r = Value::tagged(VType::RefSlot);
                    r.aux = uint8_t(OPERAND(1));
                    r.ref = &s;
                    *sp++ = r;
                }
                ip += 2;
                break;
            }
            case Op::REF_GLOBAL: {
                Value r = Value::tagged(VType::RefSlot);
                r.aux = uint8_t(OPERAND(1));
                r.ref = &globals[OPERAND(0)];
                *sp++ = r;
                ip += 2;
                break;
            }
            // The stack holds the array and n indices, for example [arr, i, j] when n is 2. They
            // are replaced by a single RefElem that retains the array through Value::heap, so the
            // element's array stays alive while the reference exists.
            case Op::REF_ELEM: {
                int n = OPERAND(0);
                ++ip;
                SYNC();
                Value* idx = sp - n;
                ArrayObj& a = asArray(idx[-1]);
                size_t flat = flatIndex(a, idx, n);
                Value r = Value::heap(VType::RefElem, &a);
                r.extra = uint32_t(flat);
                r.pad = 0;
                r.aux = uint8_t(a.elemType);
                for (Value* p = idx - 1; p < sp; ++p)
                    drop(*p);
                sp = idx - 1;
                *sp++ = std::move(r);
                break;
            }
            // Replaces the record on top with a RefElem to field f. aux is Array for array fields
            // and otherwise the field's declared type, so stores through the reference convert.
            case Op::REF_FIELD: {
                int f = OPERAND(0);
                ++ip;
                Value& rv = sp[-1];
                if (rv.t != VType::Record) {
                    SYNC();
                    raise(err::TypeMismatch);
                }
                auto* rec = static_cast<RecordObj*>(rv.h);
                Value r = Value::heap(VType::RefElem, rec);
                r.extra = uint32_t(f);
                r.pad = 1;
                const RecordType& rt = program_.records[size_t(rec->typeIndex)];
                r.aux =
                    uint8_t(rt.fieldIsArray[size_t(f)] ? VType::Array : rt.fieldTypes[size_t(f)]);
                sp[-1] = std::move(r);
                break;
            }
            // The APPEND opcodes perform s = s & x on a variable in place, then pop x.
            case Op::APPEND_LOCAL:
                SYNC();
                appendTo(base[OPERAND(0)], sp[-1]);
                drop(*--sp);
                ++ip;
                break;
            case Op::APPEND_GLOBAL:
                SYNC();
                appendTo(globals[OPERAND(0)], sp[-1]);
                drop(*--sp);
                ++ip;
                break;
            // SYNC comes before refTarget, which can raise.
            case Op::APPEND_REF: {
                SYNC();
                Value& s = base[OPERAND(0)];
                Value& target = (s.t == VType::RefSlot || s.t == VType::RefElem) ? refTarget(s) : s;
                appendTo(target, sp[-1]);
                drop(*--sp);
                ++ip;
                break;
            }
            // Converts the top to the operand type only when its tag differs.
            case Op::CONV:
                if (sp[-1].t != VType(OPERAND(0))) {
                    SYNC();
                    sp[-1] = convertTo(sp[-1], VType(OPERAND(0)));
                }
                ++ip;
                break;
            // Only the second value from the top is converted to Double; the top is left as it is.
            case Op::TO_DBL2:
                if (sp[-2].t != VType::Double) {
                    SYNC();
                    sp[-2] = Value::dbl(toDouble(sp[-2]));
                }
                break;
            // A shared array or record on top is replaced by a deep copy, so later writes through
            // it do not show in the other holders. An unshared one, with refs 1, is kept as is.
            case Op::COPY_VALUE: {
                Value& v = sp[-1];
                if ((v.t == VType::Array || v.t == VType::Record) && v.h->refs > 1) {
                    SYNC();
                    v = deepCopy(v);
                }
                break;
            }
            case Op::CHECK_OBJECT:
                if (sp[-1].t != VType::Object) {
                    SYNC();
                    raise(err::ObjectRequired);
                }
                break;
            // An object on top is replaced by its plain value. fr is reloaded, as after every call
            // out of the loop.
            case Op::LET_VALUE:
                if (sp[-1].t == VType::Object) {
                    SYNC();
                    sp[-1] = plainValue(sp[-1]);
                    fr = &frames_.back();
                }
                break;

// The result is computed before anything is popped, so an exception leaves both operands in place
// for unwinding. The right operand is then dropped and the left one replaced by the result.
#define GENERIC_BINARY(expr)                                                                       \
    {                                                                                              \
        SYNC();                                                                                    \
        Value r = expr;                                                                            \
        drop(sp[-1]);                                                                              \
        --sp;                                                                                      \
        sp[-1] = std::move(r);                                                                     \
        break;                                                                                     \
    }
            case Op::ADD:
                GENERIC_BINARY(arith(BinOp::Add, sp[-2], sp[-1]))
            case Op::SUB:
                GENERIC_BINARY(arith(BinOp::Sub, sp[-2], sp[-1]))
            case Op::MUL:
                GENERIC_BINARY(arith(BinOp::Mul, sp[-2], sp[-1]))
            case Op::DIV:
                GENERIC_BINARY(arith(BinOp::Div, sp[-2], sp[-1]))
            case Op::IDIV:
                GENERIC_BINARY(arith(BinOp::IntDiv, sp[-2], sp[-1]))
            case Op::MOD:
                GENERIC_BINARY(arith(BinOp::Mod, sp[-2], sp[-1]))
            case Op::POW:
                GENERIC_BINARY(arith(BinOp::Pow, sp[-2], sp[-1]))
            case Op::CONCAT: {
                SYNC();
                if (sp[-2].t == VType::String && sp[-2].h && sp[-2].h->refs == 1 &&
                    (sp[-1].t == VType::String || sp[-1].isNumericTag())) {
                    // The left operand is a temporary: append to it.
                    appendTo(sp[-2], sp[-1]);
                    drop(*--sp);
                    break;
                }
                // Every other case goes through the general concat and its length check.
                Value r = concat(sp[-2], sp[-1]);
                if (r.t == VType::String && r.strView().size() > maxStringLength)
                    raise(err::OutOfStringSpace);
                drop(sp[-1]);
                --sp;
                sp[-1] = std::move(r);
                break;
            }
            case Op::NEG:
                SYNC();
                sp[-1] = negate(sp[-1]);
                break;
            case Op::NOT:
                SYNC();
                sp[-1] = logicalNot(sp[-1]);
                break;
            case Op::AND:
                GENERIC_BINARY(logical(BinOp::And, sp[-2], sp[-1]))
            case Op::OR:
                GENERIC_BINARY(logical(BinOp::Or, sp[-2], sp[-1]))
            case Op::XOR:
                GENERIC_BINARY(logical(BinOp::Xor, sp[-2], sp[-1]))
            case Op::EQV:
                GENERIC_BINARY(logical(BinOp::Eqv, sp[-2], sp[-1]))
            case Op::IMP:
                GENERIC_BINARY(logical(BinOp::Imp, sp[-2], sp[-1]))
            case Op::CMP: {
                BinOp op = BinOp(OPERAND(0));
                bool text = OPERAND(1) != 0;
                ip += 2;
                GENERIC_BINARY(compare(op, sp[-2], sp[-1], text))
            }

// Both operands are widened to 64 bits, so 2147483647 + 1 = 2147483648 is detected and raised as
// Overflow instead of wrapping. The result replaces the left operand as a Long.
#define LONG_ARITH(expr)                                                                           \
    {                                                                                              \
        int64_t a = sp[-2].i, b = sp[-1].i;                                                        \
        int64_t r = expr;                                                                          \
        if (r < INT32_MIN || r > INT32_MAX) {                                                      \
            SYNC();                                                                                \
            raise(err::Overflow);                                                                  \
        }                                                                                          \
        --sp;                                                                                      \
        sp[-1].t = VType::Long;                                                                    \
        sp[-1].i = int32_t(r);                                                                     \
        break;                                                                                     \
    }
            case Op::ADD_L:
                LONG_ARITH(a + b)
            case Op::SUB_L:
                LONG_ARITH(a - b)
            case Op::MUL_L:
                LONG_ARITH(a * b)
            case Op::MOD_L: {
                int64_t a = sp[-2].i, b = sp[-1].i;
                if (b == 0) {
                    SYNC();
                    raise(err::DivisionByZero);
                }
                --sp;
                sp[-1].t = VType::Long;
                sp[-1].i = int32_t(a % b);
                break;
            }
            case Op::IDIV_L: {
                int64_t x = sp[-2].i, y = sp[-1].i;
                if (y == 0) {
                    SYNC();
                    raise(err::DivisionByZero);
                }
                if (x / y > INT32_MAX) {
                    SYNC();
                    raise(err::Overflow);
                }
                --sp;
                sp[-1].t = VType::Long;
                sp[-1].i = int32_t(x / y);
                break;
            }
// Checks the range and writes a Long. With push set, a new slot is pushed, because the operands
// came from locals; without it, the top is overwritten.
#define LONG_RESULT(expr, push)                                                                    \
    {                                                                                              \
        int64_t r = expr;                                                                          \
        if (r < INT32_MIN || r > INT32_MAX) {                                                      \
            SYNC();                                                                                \
            raise(err::Overflow);                                                                  \
        }                                                                                          \
        if (push)                                                                                  \
            ++sp;                                                                                  \
        sp[-1].t = VType::Long;                                                                    \
        sp[-1].i = int32_t(r);                                                                     \
    }
            // _LK forms combine local OPERAND(0) with constant OPERAND(1), _LL forms combine two
            // locals, and _K forms combine the top of the stack with constant OPERAND(0).
            case Op::ADD_LK:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) + OPERAND(1), true);
                ip += 2;
                break;
            case Op::SUB_LK:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) - OPERAND(1), true);
                ip += 2;
                break;
            case Op::MUL_LK:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) * OPERAND(1), true);
                ip += 2;
                break;
            case Op::MOD_LK: {
                int32_t k = OPERAND(1);
                if (k == 0) {
                    SYNC();
                    raise(err::DivisionByZero);
                }
                // A constant of -1 is answered with 0 directly, because INT32_MIN % -1 is
                // undefined in 32-bit arithmetic, and any x Mod -1 is 0.
                LONG_RESULT(k == -1 ? 0 : base[OPERAND(0)].i % k, true);
                ip += 2;
                break;
            }
            case Op::ADD_LL:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) + base[OPERAND(1)].i, true);
                ip += 2;
                break;
            case Op::SUB_LL:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) - base[OPERAND(1)].i, true);
                ip += 2;
                break;
            case Op::MUL_LL:
                LONG_RESULT(int64_t(base[OPERAND(0)].i) * base[OPERAND(1)].i, true);
                ip += 2;
                break;
            case Op::ADD_K:
                LONG_RESULT(int64_t(sp[-1].i) + OPERAND(0), false);
                ++ip;
                break;
            case Op::SUB_K:
                LONG_RESULT(int64_t(sp[-1].i) - OPERAND(0), false);
                ++ip;
                break;
            case Op::MUL_K:
                LONG_RESULT(int64_t(sp[-1].i) * OPERAND(0), false);
                ++ip;
                break;
            case Op::MOD_K: {
                int32_t k = OPERAND(0);
                if (k == 0) {
                    SYNC();
                    raise(err::DivisionByZero);
                }
                LONG_RESULT(k == -1 ? 0 : sp[-1].i % k, false);
                ++ip;
                break;
            }
            // Performs local += constant in place, as in i = i + 1, without using the stack. Only
            // the payload is written, so the slot keeps its existing tag.
            case Op::ADD_TO_LK: {
                Value& v = base[OPERAND(0)];
                int64_t r = int64_t(v.i) + OPERAND(1);
                if (r < INT32_MIN || r > INT32_MAX) {
                    SYNC();
                    raise(err::Overflow);
                }
                v.i = int32_t(r);
                ip += 2;
                break;
            }
            // A fused compare and jump: pops two Longs and jumps to OPERAND(1) when comparison
            // OPERAND(0) fails, or falls through when it holds. Only taken jumps are charged.
            case Op::JCMP_L: {
                bool holdsNow = holds(OPERAND(0), sp[-2].i, sp[-1].i);
                sp -= 2;
                if (!holdsNow) {
                    JUMP(OPERAND(1));
                    TICK();
                } else {
                    ip += 2;
                }
                break;
            }
            // Compares local OPERAND(0) with constant OPERAND(1) using comparison OPERAND(2). When
            // the comparison fails, it jumps to OPERAND(3).
            case Op::JCMP_LK:
                if (!holds(OPERAND(2), base[OPERAND(0)].i, OPERAND(1))) {
                    JUMP(OPERAND(3));
                    TICK();
                } else {
                    ip += 4;
                }
                break;
            // -2147483648 has no positive Long counterpart, so it raises Overflow.
            case Op::NEG_L:
                if (sp[-1].i == INT32_MIN) {
                    SYNC();
                    raise(err::Overflow);
                }
                sp[-1].t = VType::Long;
                sp[-1].i = -sp[-1].i;
                break;

// Results are BASIC Booleans: True is -1 and False is 0.
#define COMPARE(type, field, oper)                                                                 \
    {                                                                                              \
        bool r = field(sp[-2]) oper field(sp[-1]);                                                 \
        --sp;                                                                                      \
        sp[-1].t = VType::Boolean;                                                                 \
        sp[-1].i = r ? -1 : 0;                                                                     \
        break;                                                                                     \
    }
            case Op::LT_L:
                COMPARE(Long, whole, <)
            case Op::LE_L:
                COMPARE(Long, whole, <=)
            case Op::GT_L:
                COMPARE(Long, whole, >)
            case Op::GE_L:
                COMPARE(Long, whole, >=)
            case Op::EQ_L:
                COMPARE(Long, whole, ==)
            case Op::NE_L:
                COMPARE(Long, whole, !=)
            case Op::LT_D:
                COMPARE(Double, num, <)
            case Op::LE_D:
                COMPARE(Double, num, <=)
            case Op::GT_D:
                COMPARE(Double, num, >)
            case Op::GE_D:
                COMPARE(Double, num, >=)
            case Op::EQ_D:
                COMPARE(Double, num, ==)
            case Op::NE_D:
                COMPARE(Double, num, !=)

#define DOUBLE_ARITH(oper)                                                                         \
    {                                                                                              \
        double r = num(sp[-2]) oper num(sp[-1]);                                                   \
        if (std::isinf(r)) {                                                                       \
            SYNC();                                                                                \
            raise(err::Overflow);                                                                  \
        }                                                                                          \
        --sp;                                                                                      \
        sp[-1].t = VType::Double;                                                                  \
        sp[-1].d = r;                                                                              \
        break;                                                                                     \
    }
            case Op::ADD_D:
                // A result that overflows to infinity, for example 1E308 * 10, raises Overflow.
                DOUBLE_ARITH(+)
            case Op::SUB_D:
                DOUBLE_ARITH(-)
            case Op::MUL_D:
                DOUBLE_ARITH(*)
            case Op::DIV_D:
                // A zero divisor is checked before dividing: 0 / 0 raises Overflow, and any other
                // x / 0 raises Division by zero.
                if (num(sp[-1]) == 0) {
                    SYNC();
                    raise(num(sp[-2]) == 0 ? err::Overflow : err::DivisionByZero);
                }
                DOUBLE_ARITH(/)

            case Op::JMP:
                // Every unconditional jump is charged against the budget.
                JUMP(OPERAND(0));
                TICK();
                break;
            // Pops the condition. A Boolean needs no release; any other value goes through
            // truthOf, with Null counting as false, and is then released.
            case Op::JMP_FALSE: {
                --sp;
                bool t;
                if (sp->t == VType::Boolean) {
                    t = sp->i != 0;
                } else {
                    SYNC();
                    t = truthOf(*sp);
                    drop(*sp);
                }
                if (!t) {
                    JUMP(OPERAND(0));
                    TICK();
                } else {
                    ++ip;
                }
                break;
            }
            case Op::JMP_TRUE: {
                --sp;
                bool t;
                if (sp->t == VType::Boolean) {
                    t = sp->i != 0;
                } else {
                    SYNC();
                    t = truthOf(*sp);
                    drop(*sp);
                }
                if (t) {
                    JUMP(OPERAND(0));
                    TICK();
                } else {
                    ++ip;
                }
                break;
            }
            // Slots OPERAND(0), (1) and (2) hold the counter, limit and step. The loop is skipped
            // by jumping to OPERAND(3) when the start already lies past the limit in the step's
            // direction, as in For i = 5 To 1. A step of 0 counts as upward.
            case Op::FORPREP_L: {
                int32_t c = base[OPERAND(0)].i, l = base[OPERAND(1)].i, s = base[OPERAND(2)].i;
                if (s >= 0 ? c > l : c < l)
                    JUMP(OPERAND(3));
                else
                    ip += 4;
                break;
            }
            // Adds the step, raising Overflow if the counter leaves the Long range, and jumps back
            // to the body at OPERAND(3) while the counter is within the limit. With limit 10 and
            // step 1, a counter of 9 becomes 10 and loops, then becomes 11 and falls through, so
            // the counter ends at 11.
            case Op::FORLOOP_L: {
                Value& cv = base[OPERAND(0)];
                int32_t l = base[OPERAND(1)].i, s = base[OPERAND(2)].i;
                int64_t n = int64_t(cv.i) + s;
                if (n < INT32_MIN || n > INT32_MAX) {
                    SYNC();
                    raise(err::Overflow);
                }
                cv.i = int32_t(n);
                if (s >= 0 ? n <= l : n >= l) {
                    JUMP(OPERAND(3));
                    TICK();
                } else {
                    ip += 4;
                }
                break;
            }
            // The general For test on Variants, with the stack holding [counter, limit, step]. It
            // pops the limit and step and replaces the counter with a Boolean. A step of 0 or more
            // continues while counter <= limit; a negative step continues while counter >= limit.
            // A comparison that is not Boolean, such as Null, ends the loop.
            case Op::FOR_CHECK: {
                SYNC();
                Value& counter = sp[-3];
                Value& step = sp[-1];
                bool up = compare(BinOp::Ge, step, Value::integer(0), false).i != 0;
                Value go = compare(up ? BinOp::Le : BinOp::Ge, counter, sp[-2], false);
                drop(sp[-1]);
                drop(sp[-2]);
                sp -= 2;
                sp[-1] = Value::boolean(go.t == VType::Boolean && go.i != 0);
                break;
            }
            // Pops the collection. An object is enumerated into a new zero-based Variant array, so
            // 3 items get bounds 0 to 2. The array goes into slot OPERAND(0) and position 0 into
            // the next slot, and an empty collection jumps straight to OPERAND(1). An array with
            // no bounds raises For loop not initialized.
            case Op::FOREACH_PREP: {
                SYNC();
                Value coll = std::move(*--sp);
                int slot = OPERAND(0);
                if (coll.t == VType::Object) {
                    if (!coll.h)
                        raise(err::ObjectNotSet);
                    std::vector<Value> items = static_cast<BasicObject*>(coll.h)->enumerate(*this);
                    fr = &frames_.back();
                    // For an empty enumeration the bounds are 0 to -1, which gives a count of 0.
                    Value arr = newArray({Bound{0, int32_t(items.size()) - 1}}, VType::Empty, -1,
                                         false, program_);
                    if (!items.empty())
                        static_cast<ArrayObj*>(arr.h)->data = std::move(items);
                    coll = std::move(arr);
                } else if (coll.t != VType::Array) {
                    raise(err::ObjectRequired);
                } else if (static_cast<ArrayObj*>(coll.h)->bounds.empty()) {
                    raise(err::ForNotInitialized);
                }
                bool empty = static_cast<ArrayObj*>(coll.h)->data.empty();
                base[slot] = std::move(coll);
                base[slot + 1] = Value::lng(0);
                if (empty)
                    JUMP(OPERAND(1));
                else
                    ip += 2;
                break;
            }
            // Pushes a copy of the next element and advances the position. At the end, it releases
            // the array held in the slot and jumps to OPERAND(1). A slot that no longer holds an
            // array also exits.
            case Op::FOREACH_NEXT: {
                int slot = OPERAND(0);
                auto* a =
                    base[slot].t == VType::Array ? static_cast<ArrayObj*>(base[slot].h) : nullptr;
                int32_t& pos = base[slot + 1].i;
                if (a && size_t(pos) < a->data.size()) {
                    *sp++ = a->data[size_t(pos)];
                    ++pos;
                    ip += 2;
                } else {
                    drop(base[slot]);
                    JUMP(OPERAND(1));
                }
                break;
            }
            // The arguments already on the stack become the callee's first slots, starting at nb.
            // The caller's ip is saved past the operands so that RET resumes there. The frame
            // capacity is checked so that emplace_back never reallocates and fr and the saved
            // frames stay valid. On failure, ip goes back to opStart so the error points at the
            // call.
            case Op::CALL: {
                const Function& callee = program_.functions[size_t(OPERAND(0))];
                int argc = OPERAND(1);
                ip += 2;
                SYNC();
                fr->ip = ip;
                Value* nb = sp - argc;
                if (frames_.size() >= frames_.capacity() - 1 ||
                    int(frames_.size()) >= maxCallDepth_ || nb + callee.maxStack > stackEnd_) {
                    fr->ip = opStart;
                    raise(err::OutOfStackSpace);
                }
                // The callee's locals are initialised from localInit, just above its arguments.
                Value* p = sp;
                for (const Value& v : callee.localInit)
                    *p++ = v;
                frames_.emplace_back();
                Frame& nf = frames_.back();
                nf.fn = &callee;
                nf.ip = callee.code.data();
                nf.base = nb;
                sp_ = p;
                REFRESH();
                // Each call is charged against the budget.
                TICK();
                break;
            }
            // The built-in receives a pointer into the stack. sp_ is synced first so that
            // callbacks into script code push above the arguments. Afterwards the arguments are
            // dropped and the result takes their place.
            case Op::CALL_BUILTIN: {
                const Builtin& b = builtins_.at(OPERAND(0));
                int argc = OPERAND(1);
                ip += 2;
                SYNC();
                Value* args = sp - argc;
                Value r = b.fn(*this, args, argc);
                // A built-in may have run script code (callbacks): reload the frame.
                fr = &frames_.back();
                for (Value* p = args; p < sp; ++p)
                    drop(*p);
                sp = args;
                *sp++ = std::move(r);
                break;
            }
            // For a Function, the result slot is moved out before the frame's slots and
            // temporaries are cleared, then pushed at base, where the arguments were. Returning
            // from inside a handler clears Err. Returning to stopDepth_ leaves the loop so that
            // run can finish.
            case Op::RET: {
                Value result;
                bool isFn = fn->isFunction;
                if (isFn)
                    result = std::move(base[fn->resultSlot]);
                for (Value* p = base; p < sp; ++p)
                    drop(*p);
                sp = base;
                if (isFn)
                    *sp++ = std::move(result);
                if (fr->inHandler) {
                    err_ = ErrState{};
                }
                frames_.pop_back();
                sp_ = sp;
                if (frames_.size() == stopDepth_)
                    return;
                REFRESH();
                break;
            }
            // Stack [arr, i1 .. in] becomes the element's value; flatIndex maps the indices to a
            // position in data. For an object, the default member is called instead.
            case Op::INDEX_GET: {
                int n = OPERAND(0);
                ++ip;
                SYNC();
                Value* idx = sp - n;
                if (idx[-1].t == VType::Object) {
                    // v(args) on a Variant holding an object: its default member.
                    sp = callDefaultMember(idx, n, false);
                    fr = &frames_.back();
                    break;
                }
                ArrayObj& a = asArray(idx[-1]);
                Value e = a.data[flatIndex(a, idx, n)];
                for (Value* p = idx; p < sp; ++p)
                    drop(*p);
                sp = idx;
                sp[-1] = std::move(e);
                break;
            }
            // Stack [arr, i1 .. in, value]. The value is converted for typed arrays and moved in
            // unchanged for Variant and record arrays. Every slot from the array up is then
            // popped.
            case Op::INDEX_SET: {
                int n = OPERAND(0);
                ++ip;
                SYNC();
                Value* idx = sp - 1 - n;
                if (idx[-1].t == VType::Object) {
                    sp = callDefaultMember(idx, n, true);
                    fr = &frames_.back();
                    break;
                }
                ArrayObj& a = asArray(idx[-1]);
                Value& dst = a.data[flatIndex(a, idx, n)];
                Value& v = sp[-1];
                if (a.elemType != VType::Empty && a.elemType != VType::Record && v.t != a.elemType)
                    dst = convertTo(v, a.elemType);
                else
                    dst = std::move(v);
                for (Value* p = idx - 1; p < sp; ++p)
                    drop(*p);
                sp = idx - 1;
                break;
            }
            // A fast read of one-dimensional local array OPERAND(0) with an Integer or Long index;
            // the index on top is replaced by the element. Any other shape or index raises
            // Subscript out of range. For example, with bounds 1 to 10, index 3 reads data[2].
            case Op::ARR_GET_L: {
                auto* a = static_cast<ArrayObj*>(base[OPERAND(0)].h);
                const Value& iv = sp[-1];
                int64_t i = iv.i;
                if (a->bounds.size() != 1 || (iv.t != VType::Long && iv.t != VType::Integer) ||
                    i < a->bounds[0].lower || i > a->bounds[0].upper) {
                    SYNC();
                    raise(err::SubscriptOutOfRange);
                }
                sp[-1] = a->data[size_t(i - a->bounds[0].lower)];
                ++ip;
                break;
            }
            // Stack [index, value]. The index is offset by the lower bound, as in ARR_GET_L, and
            // both slots are popped.
            case Op::ARR_SET_L: {
                auto* a = static_cast<ArrayObj*>(base[OPERAND(0)].h);
                const Value& iv = sp[-2];
                int64_t i = iv.i;
                if (a->bounds.size() != 1 || (iv.t != VType::Long && iv.t != VType::Integer) ||
                    i < a->bounds[0].lower || i > a->bounds[0].upper) {
                    SYNC();
                    raise(err::SubscriptOutOfRange);
                }
                Value& dst = a->data[size_t(i - a->bounds[0].lower)];
                Value& v = sp[-1];
                if (a->elemType != VType::Empty && a->elemType != VType::Record &&
                    v.t != a->elemType) {
                    SYNC();
                    dst = convertTo(v, a->elemType);
                    drop(v);
                } else {
                    dst = std::move(v);
                }
                sp -= 2;
                ++ip;
                break;
            }
            // The field is copied before rv is overwritten, because releasing the record could
            // otherwise free the field it came from.
            case Op::FIELD_GET: {
                Value& rv = sp[-1];
                if (rv.t != VType::Record) {
                    SYNC();
                    raise(err::TypeMismatch);
                }
                Value f = static_cast<RecordObj*>(rv.h)->fields[size_t(OPERAND(0))];
                rv = std::move(f);
                ++ip;
                break;
            }
            // Stack [record, value]. The value is moved into field OPERAND(0), then both slots are
            // dropped; the moved-from slot is already Empty.
            case Op::FIELD_SET: {
                Value& rv = sp[-2];
                if (rv.t != VType::Record) {
                    SYNC();
                    raise(err::TypeMismatch);
                }
                static_cast<RecordObj*>(rv.h)->fields[size_t(OPERAND(0))] = std::move(sp[-1]);
                drop(sp[-1]);
                drop(sp[-2]);
                sp -= 2;
                ++ip;
                break;
            }
            // Pops n (lower, upper) pairs converted with toLong, so Dim a(1 To 3, 0 To 4) gives
            // the pairs (1, 3) and (0, 4). The operands give the element type, the record type and
            // the fixed-size flag. The new array is pushed.
            case Op::NEW_ARRAY: {
                int n = OPERAND(0);
                SYNC();
                std::vector<Bound> bounds(static_cast<size_t>(n), Bound{});
                Value* b = sp - 2 * n;
                for (int d = 0; d < n; ++d)
                    bounds[size_t(d)] = Bound{toLong(b[2 * d]), toLong(b[2 * d + 1])};
                Value a =
                    newArray(bounds, VType(OPERAND(1)), OPERAND(2), OPERAND(3) != 0, program_);
                for (Value* p = b; p < sp; ++p)
                    drop(*p);
                sp = b;
                *sp++ = std::move(a);
                ip += 4;
                break;
            }
            case Op::NEW_RECORD:
                SYNC();
                *sp++ = newRecord(OPERAND(0), program_);
                ++ip;
                break;
            // Uses the same bound layout as NEW_ARRAY. The array below the pairs is replaced by
            // redimArray's result.
            case Op::REDIM: {
                int n = OPERAND(0);
                SYNC();
                std::vector<Bound> bounds(static_cast<size_t>(n), Bound{});
                Value* b = sp - 2 * n;
                for (int d = 0; d < n; ++d)
                    bounds[size_t(d)] = Bound{toLong(b[2 * d]), toLong(b[2 * d + 1])};
                Value a = redimArray(b[-1], bounds, VType(OPERAND(1)), OPERAND(2), OPERAND(3) != 0,
                                     program_);
                for (Value* p = b; p < sp; ++p)
                    drop(*p);
                sp = b;
                sp[-1] = std::move(a);
                ip += 4;
                break;
            }
            case Op::ERASE:
                SYNC();
                sp[-1] = eraseArray(sp[-1], program_);
                break;
            // Stack [obj, args..., value if set]. The member name comes from the constant table.
            // This raises Object required for a value that is not an object, and Object not set
            // for Nothing. Results are handled as in callDefaultMember.
            case Op::MEMBER_GET:
            case Op::MEMBER_SET: {
                bool isSet = Op(ip[-1]) == Op::MEMBER_SET;
                std::string_view name = consts[OPERAND(0)].strView();
                int argc = OPERAND(1);
                ip += 2;
                SYNC();
                Value* first = sp - argc - (isSet ? 1 : 0);
                Value& ov = first[-1];
                if (ov.t != VType::Object)
                    raise(err::ObjectRequired);
                if (!ov.h)
                    raise(err::ObjectNotSet);
                Value obj = ov; // keeps the object alive during the call
                std::vector<Value> args;
                args.reserve(size_t(argc));
                for (int k = 0; k < argc; ++k)
                    args.push_back(std::move(first[k]));
                Value r;
                if (isSet)
                    static_cast<BasicObject*>(obj.h)->assign(*this, name, args, sp[-1]);
                else
                    r = static_cast<BasicObject*>(obj.h)->invoke(*this, name, args);
                fr = &frames_.back();
                for (Value* p = first - 1; p < sp; ++p)
                    drop(*p);
                sp = first - 1;
                if (!isSet)
                    *sp++ = std::move(r);
                break;
            }
            // Mode 3 only ends the handler state. Every other mode sets onError and the handler
            // offset. Every form clears Err.
            case Op::ON_ERROR: {
                int mode = OPERAND(0);
                if (mode == 3) {
                    fr->inHandler = false;
                } else {
                    fr->onError = uint8_t(mode);
                    fr->handler = OPERAND(1);
                }
                err_ = ErrState{};
                ip += 2;
                break;
            }
            // Valid only inside a handler. Mode 0 retries the statement containing errorPc, mode 1
            // goes to the statement after it, and any other mode jumps to OPERAND(1). With
            // statements at 0, 5 and 12 and errorPc 7, mode 0 goes to 5 and mode 1 to 12.
            case Op::RESUME: {
                int mode = OPERAND(0);
                if (!fr->inHandler) {
                    SYNC();
                    raise(err::ResumeWithoutError);
                }
                fr->inHandler = false;
                err_ = ErrState{};
                const auto& st = fn->statements;
                uint32_t pc = fr->errorPc;
                if (mode == 0) {
                    auto it = std::upper_bound(st.begin(), st.end(), pc);
                    JUMP(it == st.begin() ? 0 : *(it - 1));
                } else if (mode == 1) {
                    auto it = std::upper_bound(st.begin(), st.end(), pc);
                    JUMP(it == st.end() ? fn->code.size() - 1 : *it);
                } else {
                    JUMP(OPERAND(1));
                }
                TICK();
                break;
            }
            // Field 0 pushes Err.Number, 1 pushes the description, and any other value pushes the
            // source.
            case Op::ERR_GET: {
                int f = OPERAND(0);
                ++ip;
                if (f == 0)
                    *sp++ = Value::lng(err_.number);
                else
                    *sp++ = Value::str(f == 1 ? err_.description : err_.source);
                break;
            }
            // The arguments are the number, an optional source and an optional description, where
            // a Missing argument counts as left out. A number outside 1 to 65535 raises Invalid
            // call. The error is thrown as a RuntimeError, so it goes through handleError like any
            // other error.
            case Op::ERR_RAISE: {
                int n = OPERAND(0);
                ++ip;
                SYNC();
                Value* a = sp - n;
                int32_t number = toLong(a[0]);
                if (number <= 0 || number > 65535)
                    raise(err::InvalidCall);
                std::string source =
                    n > 1 && a[1].t != VType::Missing ? toStr(a[1]) : std::string();
                std::string desc =
                    n > 2 && a[2].t != VType::Missing ? toStr(a[2]) : errorText(number);
                throw RuntimeError(number, desc, source);
            }
            case Op::ERR_CLEAR:
                err_ = ErrState{};
                break;
            // The return address, just past the operand, is kept in the frame, so each procedure
            // has its own GoSub stack.
            case Op::GOSUB:
                SYNC();
                if (fr->gosubs.size() >= maxGoSubDepth)
                    raise(err::OutOfStackSpace);
                fr->gosubs.push_back(uint32_t(ip + 1 - code));
                JUMP(OPERAND(0));
                TICK();
                break;
            // Returns to the latest GoSub address; unlike GOSUB, this is not charged against the
            // budget.
            case Op::RETURN_SUB:
                if (fr->gosubs.empty()) {
                    SYNC();
                    raise(err::ReturnWithoutGoSub);
                }
                JUMP(fr->gosubs.back());
                fr->gosubs.pop_back();
                break;
            case Op::PRINT:
                SYNC();
                printValue(sp[-1]);
                drop(*--sp);
                break;
            // Moves to the next 14-column zone and always writes at least one space: from column 0
            // to 14, and from 14 to 28.
            case Op::PRINT_TAB: {
                SYNC();
                size_t next = (column_ / 14 + 1) * 14;
                write(std::string(next - column_, ' '));
                break;
            }
            case Op::PRINT_NL:
                SYNC();
                printNewline();
                break;
            // Drops every frame of this run and sets ended_, so run discards any result.
            case Op::END:
                SYNC();
                ended_ = true;
                while (frames_.size() > stopDepth_) {
                    clearRange(frames_.back().base, sp_);
                    sp_ = frames_.back().base;
                    frames_.pop_back();
                }
                return;
            // Count is not a real opcode; reaching it does nothing.
            case Op::Count:
                break;
            }
        }
    }
#undef SYNC
#undef REFRESH
}

// Both versions are instantiated here, where the template is defined.
template void BasicVm::execute<true>();
template void BasicVm::execute<false>();

} // namespace basic
