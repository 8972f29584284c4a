#pragma once
// An object used where a plain value is needed (x = obj, Print obj, obj & "", CStr(obj),
// obj + 1) stands for its default member. Conversions and operators reach the object through
// the VM that runs on this thread, which sets itself with RunningVmScope for a run.

#include "basic/Value.h"

namespace basic {

class BasicVm;

// The value of `v`: `v` itself unless it is an object, otherwise its default member read
// without arguments (repeated while that is an object too). Nothing raises 91, an object
// without a default member 438.
Value plainValue(const Value& v);

// Makes `vm` the VM whose objects plainValue calls on this thread, for the scope's life.
class RunningVmScope {
public:
    explicit RunningVmScope(BasicVm& vm);
    ~RunningVmScope();
    RunningVmScope(const RunningVmScope&) = delete;
    RunningVmScope& operator=(const RunningVmScope&) = delete;

private:
    BasicVm* previous_;
};

} // namespace basic
