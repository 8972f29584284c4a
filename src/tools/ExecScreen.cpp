/*
 * Gives zkctl exec a Qt application only when a Wayland or X display can be reached; otherwise
 * dialogs and scriptDialogs return null, and runUntil uses the plain event loop alone. With Qt, a
 * 10 ms timer drains the plain loop inside Qt's event loop and quits it once done() holds.
 */
#include "tools/ExecScreen.h"

#include "interpreter/EventLoopInvoker.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "service/QtMainThreadInvoker.h"
#include "service/QtUserDialogs.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>

namespace zk::tools {
namespace {

bool screenReachable() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (wayland && *wayland) || X11DesktopWindows().hasDisplay();
}

} // namespace

ExecScreen::ExecScreen() {
    if (!screenReachable())
        return;
    // QApplication keeps references to argc and argv, so they are static in order to outlive this
    // constructor.
    static int argc = 1;
    static char name[] = "zkctl";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    // Without this, closing the last box would end exec() before the task is done.
    QApplication::setQuitOnLastWindowClosed(false);
    invoker_ = std::make_unique<QtMainThreadInvoker>();
    boxes_ = std::make_unique<QtUserDialogs>(*invoker_);
}

ExecScreen::~ExecScreen() {
    if (boxes_)
        boxes_->closeAll();
    if (invoker_)
        invoker_->stop();
}

UserDialogs* ExecScreen::dialogs() {
    return boxes_.get();
}

basic::ScriptDialogs* ExecScreen::scriptDialogs() {
    return boxes_.get();
}

void ExecScreen::runUntil(EventLoopInvoker& loop, const std::function<bool()>& done) {
    if (!app_) {
        loop.runUntil(done, std::chrono::hours(24 * 366));
        return;
    }
    // The plain loop's work runs between the boxes' events.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        loop.drain();
        if (done())
            QCoreApplication::quit();
    });
    tick.start(10);
    // If the work has already finished, exec() is skipped, because no timer tick would then be
    // needed to quit it.
    if (!done())
        QApplication::exec();
}

} // namespace zk::tools
