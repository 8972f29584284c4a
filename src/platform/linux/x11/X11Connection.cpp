#include "platform/linux/x11/X11Connection.h"

#include <mutex>
#include <set>

namespace zk {

namespace {

std::mutex ourDisplaysMutex;
std::set<Display*> ourDisplays;
XErrorHandler previousHandler = nullptr;
thread_local X11ErrorTrap* activeTrap = nullptr;

void installHandlerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(x11TrapErrors); });
}

} // namespace

// Errors of our own connections are recorded by the trap that is active on this thread, or
// dropped when none is (a late error of a window that has gone away). Errors of any other
// connection in the process take their usual course.
int x11TrapErrors(Display* display, XErrorEvent* event) {
    for (X11ErrorTrap* trap = activeTrap; trap; trap = trap->previous_) {
        if (trap->display_ == display) {
            if (trap->errorCode_ == 0)
                trap->errorCode_ = event->error_code;
            return 0;
        }
    }
    {
        std::lock_guard lock(ourDisplaysMutex);
        if (ourDisplays.count(display))
            return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

X11Connection::X11Connection(const std::string& displayName) {
    installHandlerOnce();
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_)
        return;
    root_ = DefaultRootWindow(display_);
    std::lock_guard lock(ourDisplaysMutex);
    ourDisplays.insert(display_);
}

X11Connection::~X11Connection() {
    if (!display_)
        return;
    {
        std::lock_guard lock(ourDisplaysMutex);
        ourDisplays.erase(display_);
    }
    XCloseDisplay(display_);
}

Atom X11Connection::atom(const char* name) {
    auto found = atoms_.find(name);
    if (found != atoms_.end())
        return found->second;
    Atom value = XInternAtom(display_, name, False);
    atoms_.emplace(name, value);
    return value;
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), previous_(activeTrap) {
    activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (display_)
        XSync(display_, False);
    activeTrap = previous_;
}

bool X11ErrorTrap::syncAndCheck() {
    XSync(display_, False);
    return failed();
}

} // namespace zk
