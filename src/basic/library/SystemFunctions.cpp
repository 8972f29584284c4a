// The script and the system around it: Shell, Environ, Command, Wait and Sleep, Beep,
// DoEvents, and Erl.

#include "basic/Builtins.h"
#include "basic/Convert.h"
#include "basic/Vm.h"
#include "basic/library/FileSupport.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"
#include "taskmodel/ArgumentSplitter.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

extern char** environ;

namespace basic {
namespace {

using lib::given;

// Shell(pathname[, windowstyle]): the program and its arguments are split with shell quoting
// but started without a shell, so nothing in the text is expanded or run besides the program.
Value shellFn(BasicVm& vm, Value* a, int argc) {
    std::string text = toStr(a[0]);
    int style = given(a, argc, 1) ? toLong(a[1]) : 2; // vbMinimizedFocus
    if (style < 0 || style > 6 || style == 5)
        raise(err::InvalidCall);
    auto words = zk::splitArguments(text);
    if (!words || words->empty())
        raise(err::InvalidCall);
    zk::ProcessLauncher* launcher = vm.services().processes;
    if (!launcher)
        throw RuntimeError(err::InvalidCall, "Shell is not available in this host");
    zk::StartRequest request;
    request.program = (*words)[0];
    request.arguments.assign(words->begin() + 1, words->end());
    request.workingFolder = vm.runState<files::CurrentFolder>().folder.string();
    // vbHide 0, vbNormalFocus 1, vbMinimizedFocus 2, vbMaximizedFocus 3, vbNormalNoFocus 4,
    // vbMinimizedNoFocus 6.
    switch (style) {
    case 0:
        request.state = zk::WindowState::Hidden;
        break;
    case 2:
    case 6:
        request.state = zk::WindowState::Minimized;
        break;
    case 3:
        request.state = zk::WindowState::Maximized;
        break;
    default:
        request.state = zk::WindowState::Normal;
    }
    std::string error;
    int pid = 0;
    if (!launcher->start(request, error, &pid))
        throw RuntimeError(files::FileNotFound, "File not found: " + request.program);
    return Value::dbl(pid);
}

// Environ("NAME") is the variable's value ("" when unset); Environ(n) is the n-th entry as
// "NAME=value" ("" past the last).
Value environFn(BasicVm&, Value* a, int) {
    if (a[0].t == VType::String) {
        std::string name = toStr(a[0]);
        if (name.empty())
            raise(err::InvalidCall);
        const char* v = std::getenv(name.c_str());
        return Value::str(v ? v : "");
    }
    int n = toLong(a[0]);
    if (n <= 0)
        raise(err::InvalidCall);
    for (char** e = environ; *e; ++e)
        if (--n == 0)
            return Value::str(*e);
    return Value::str("");
}

Value sleepFn(BasicVm& vm, Value* a, int) {
    double ms = toDouble(a[0]);
    if (ms < 0 || ms > 2147483647.0)
        raise(err::InvalidCall);
    // The host keeps its turn while the script sleeps, and a stop ends the sleep at once.
    vm.sleepFor(std::chrono::milliseconds(std::llround(ms)));
    return Value();
}

Value doEventsFn(BasicVm& vm, Value*, int) {
    if (vm.services().doEvents)
        vm.services().doEvents();
    return Value::integer(0);
}

} // namespace

void registerSystemFunctions(BuiltinRegistry& r) {
    r.add("Shell", 1, 2, VType::Double, shellFn);
    r.add("Environ", 1, 1, VType::String, environFn);
    r.add("Command", 0, 0, VType::String,
          [](BasicVm& vm, Value*, int) { return Value::str(vm.services().commandLine); });
    r.add("Sleep", 1, 1, VType::Empty, sleepFn);
    r.add("Wait", 1, 1, VType::Empty, sleepFn);
    r.add("Beep", 0, 0, VType::Empty, [](BasicVm& vm, Value*, int) {
        vm.write("\a");
        return Value();
    });
    r.add("DoEvents", 0, 0, VType::Integer, doEventsFn);
    r.add("Erl", 0, 0, VType::Long,
          [](BasicVm& vm, Value*, int) { return Value::lng(vm.err().line); });
    const std::pair<const char*, int> styles[] = {
        {"vbHide", 0},           {"vbNormalFocus", 1},   {"vbMinimizedFocus", 2},
        {"vbMaximizedFocus", 3}, {"vbNormalNoFocus", 4}, {"vbMinimizedNoFocus", 6},
    };
    for (const auto& [name, value] : styles)
        r.addConstant(name, Value::integer(value));
}

} // namespace basic
