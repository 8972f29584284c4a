#include "basic/ObjectValue.h"

#include "basic/Errors.h"

#include <vector>

namespace basic {

namespace {

thread_local BasicVm* runningVm = nullptr;

// A default member that keeps returning objects is followed this far.
constexpr int maxDefaultDepth = 16;

} // namespace

Value plainValue(const Value& v) {
    if (v.t != VType::Object)
        return v;
    Value current = v;
    for (int depth = 0; current.t == VType::Object; ++depth) {
        if (!current.h)
            raise(err::ObjectNotSet);
        if (!runningVm || depth == maxDefaultDepth)
            raise(err::NoSuchMember);
        Value object = current; // keeps the object alive during the call
        std::vector<Value> none;
        current = static_cast<BasicObject*>(object.h)->invoke(*runningVm, "", none);
    }
    return current;
}

RunningVmScope::RunningVmScope(BasicVm& vm) : previous_(runningVm) {
    runningVm = &vm;
}

RunningVmScope::~RunningVmScope() {
    runningVm = previous_;
}

} // namespace basic
