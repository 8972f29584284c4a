#pragma once
// The screen of `zkctl exec`: with a display the boxes of MESSAGE, REMINDER,
// MsgBox and InputBox are real ones, shown by a Qt application on the main
// thread; without one there are none (MESSAGE and REMINDER then fail, MsgBox
// prints and takes its default answer).

#include <functional>
#include <memory>

class QApplication;

namespace basic {
class ScriptDialogs;
}

namespace zk {

class EventLoopInvoker;
class QtMainThreadInvoker;
class QtUserDialogs;
class UserDialogs;

namespace tools {

class ExecScreen {
public:
    ExecScreen();
    ~ExecScreen();
    ExecScreen(const ExecScreen&) = delete;
    ExecScreen& operator=(const ExecScreen&) = delete;

    UserDialogs* dialogs();
    basic::ScriptDialogs* scriptDialogs();

    // The main loop: runs the work posted to loop (and, with a screen, the
    // boxes) until done() holds.
    void runUntil(EventLoopInvoker& loop, const std::function<bool()>& done);

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QtMainThreadInvoker> invoker_;
    std::unique_ptr<QtUserDialogs> boxes_;
};

} // namespace tools
} // namespace zk
