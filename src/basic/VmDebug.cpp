// The VM's side of the debugger: stopping a waiting hook, the frames of the current run and
// running an immediate-window snippet inside a stopped frame.

#include "basic/Vm.h"

namespace basic {

void BasicVm::requestStop() {
    stopRequested_.store(true, std::memory_order_relaxed);
    std::lock_guard lock(wakerMutex_);
    if (stopWaker_)
        stopWaker_();
}

void BasicVm::setStopWaker(std::function<void()> waker) {
    std::lock_guard lock(wakerMutex_);
    stopWaker_ = std::move(waker);
}

int BasicVm::frameCount() const {
    return int(frames_.size() - stopDepth_);
}

BasicVm::FrameView BasicVm::frame(int depth) const {
    size_t i = frames_.size() - 1 - size_t(depth);
    const Frame& f = frames_[i];
    uint32_t pc = uint32_t(f.ip - f.fn->code.data());
    if (depth > 0 && pc > 0)
        --pc; // callers stand just after their CALL
    return FrameView{f.fn, lineOf(f, pc), f.base};
}

bool BasicVm::runInFrame(const Function& snippet, const std::vector<Value>& constants, int depth,
                         std::string& printed, Value* result, ErrorReport& report) {
    Value* slots = frames_[frames_.size() - 1 - size_t(depth)].base;

    // Everything the snippet may change that belongs to the stopped script.
    const size_t savedStopDepth = stopDepth_;
    const bool savedEnded = ended_;
    ErrState savedErr = err_;
    auto savedOutput = std::move(output_);
    std::string savedLine = std::move(line_);
    const size_t savedColumn = column_;
    const Value* savedConstants = constants_;
    std::ostream* savedTrace = trace_; // its listings know only the program's constants
    trace_ = nullptr;
    output_ = [&printed](std::string_view s) { printed += s; };
    line_.clear();
    column_ = 0;
    constants_ = constants.data();
    stopDepth_ = frames_.size();
    ended_ = false;

    Value* base = sp_;
    bool ok = true;
    if (base + snippet.params.size() + snippet.maxStack > stackEnd_) {
        fillReport(report, err::OutOfStackSpace, errorText(err::OutOfStackSpace));
        ok = false;
    } else {
        // A reference to each slot; ByRef parameters of the frame already hold one.
        for (size_t i = 0; i < snippet.params.size(); ++i) {
            Value& s = slots[i];
            if (s.t == VType::RefSlot || s.t == VType::RefElem) {
                *sp_++ = s;
                continue;
            }
            const ParamInfo& p = snippet.params[i];
            Value r = Value::tagged(VType::RefSlot);
            r.aux = uint8_t(p.isArray ? VType::Array : p.type);
            r.ref = &s;
            *sp_++ = r;
        }
        try {
            pushFrame(snippet, base);
        } catch (const RuntimeError& e) {
            fillReport(report, e.number, e.what());
            ok = false;
        }
    }
    while (ok) {
        try {
            while (frames_.size() > stopDepth_ && !ended_) {
                if (hook_ || trace_)
                    execute<true>();
                else
                    execute<false>();
            }
            break;
        } catch (const RuntimeError& e) {
            if (!handleError(e.number, e.what(), e.source, report))
                ok = false;
        } catch (const std::bad_alloc&) {
            if (!handleError(err::OutOfMemory, errorText(err::OutOfMemory), {}, report))
                ok = false;
        } catch (const std::length_error&) {
            if (!handleError(err::OutOfMemory, errorText(err::OutOfMemory), {}, report))
                ok = false;
        } catch (const HostStop& s) {
            // The statement hook of the stopped statement ends the run right after this.
            fillReport(report, err::Stopped, s.message);
            ok = false;
        }
    }
    while (frames_.size() > stopDepth_) {
        clearRange(frames_.back().base, sp_);
        sp_ = frames_.back().base;
        frames_.pop_back();
    }
    if (ok && !ended_ && snippet.isFunction && sp_ > base && result)
        *result = std::move(*(sp_ - 1));
    clearRange(base, sp_);
    sp_ = base;
    flushOutput();

    stopDepth_ = savedStopDepth;
    ended_ = savedEnded;
    err_ = std::move(savedErr);
    output_ = std::move(savedOutput);
    line_ = std::move(savedLine);
    column_ = savedColumn;
    constants_ = savedConstants;
    trace_ = savedTrace;
    return ok;
}

} // namespace basic
