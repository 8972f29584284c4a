// MsgBox and InputBox through the host's dialogs. A host without dialogs (a terminal, a task
// running unattended) gets the prompt in the output and the default answers: vbOK for
// MsgBox, the default text for InputBox.

#include "basic/Builtins.h"
#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"

namespace basic {
namespace {

using lib::given;

constexpr int vbOK = 1;

Value msgBoxFn(BasicVm& vm, Value* a, int argc) {
    std::string prompt = toStr(a[0]);
    int buttons = given(a, argc, 1) ? toLong(a[1]) : 0;
    if (buttons < 0)
        raise(err::InvalidCall);
    std::string title = given(a, argc, 2) ? toStr(a[2]) : std::string();
    if (ScriptDialogs* dialogs = vm.services().dialogs)
        return Value::integer(dialogs->messageBox(prompt, buttons, title));
    vm.write(prompt + "\n");
    return Value::integer(vbOK);
}

Value inputBoxFn(BasicVm& vm, Value* a, int argc) {
    std::string prompt = toStr(a[0]);
    std::string title = given(a, argc, 1) ? toStr(a[1]) : std::string();
    std::string defaultText = given(a, argc, 2) ? toStr(a[2]) : std::string();
    ScriptDialogs* dialogs = vm.services().dialogs;
    if (!dialogs)
        return Value::str(std::move(defaultText));
    // Cancel gives "", as it always has.
    return Value::str(dialogs->inputBox(prompt, title, defaultText).value_or(std::string()));
}

} // namespace

void registerDialogFunctions(BuiltinRegistry& r) {
    r.add("MsgBox", 1, 5, VType::Integer, msgBoxFn);    // helpfile and context are accepted
    r.add("InputBox", 1, 7, VType::String, inputBoxFn); // so are position, helpfile, context
    const std::pair<const char*, int> constants[] = {
        {"vbOKOnly", 0},
        {"vbOKCancel", 1},
        {"vbAbortRetryIgnore", 2},
        {"vbYesNoCancel", 3},
        {"vbYesNo", 4},
        {"vbRetryCancel", 5},
        {"vbCritical", 16},
        {"vbQuestion", 32},
        {"vbExclamation", 48},
        {"vbInformation", 64},
        {"vbDefaultButton1", 0},
        {"vbDefaultButton2", 256},
        {"vbDefaultButton3", 512},
        {"vbApplicationModal", 0},
        {"vbSystemModal", 4096},
        {"vbOK", 1},
        {"vbCancel", 2},
        {"vbAbort", 3},
        {"vbRetry", 4},
        {"vbIgnore", 5},
        {"vbYes", 6},
        {"vbNo", 7},
    };
    for (const auto& [name, value] : constants)
        r.addConstant(name, Value::integer(value));
}

} // namespace basic
