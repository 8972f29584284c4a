#include "platform/linux/x11/X11StartStateWatcher.h"

#include "platform/linux/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <optional>

namespace zk {
namespace {

std::vector<::Window> children(Display* dpy, ::Window window) {
    ::Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &root, &parent, &list, &count))
        return {};
    std::vector<::Window> out(list, list + count);
    if (list)
        XFree(list);
    return out;
}

std::optional<long> processOf(X11Connection& connection, ::Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection.display(), window, connection.atom("_NET_WM_PID"), 0, 1,
                           False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &data) != Success)
        return std::nullopt;
    std::optional<long> pid;
    if (data && format == 32 && items == 1) {
        long value = 0;
        std::memcpy(&value, data, sizeof value);
        pid = value;
    }
    if (data)
        XFree(data);
    return pid;
}

// Client windows: the root's children and, under a window manager, the
// clients inside its frames.
std::vector<::Window> clients(Display* dpy, ::Window root) {
    std::vector<::Window> out;
    for (::Window top : children(dpy, root)) {
        out.push_back(top);
        for (::Window inner : children(dpy, top))
            out.push_back(inner);
    }
    return out;
}

void apply(X11Connection& connection, ::Window window, WindowState state) {
    Display* dpy = connection.display();
    const int screen = DefaultScreen(dpy);
    switch (state) {
    case WindowState::Maximized: {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = connection.atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] =
            static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_VERT"));
        event.xclient.data.l[2] =
            static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        event.xclient.data.l[3] = 2; // from a pager
        XSendEvent(dpy, connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        break;
    }
    case WindowState::Minimized:
        XIconifyWindow(dpy, window, screen);
        break;
    case WindowState::Hidden:
        XWithdrawWindow(dpy, window, screen);
        break;
    case WindowState::Normal:
        break;
    }
    XSync(dpy, False);
}

bool isMapped(Display* dpy, ::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace

X11StartStateWatcher::X11StartStateWatcher(std::string displayName)
    : displayName_(std::move(displayName)) {}

X11StartStateWatcher::~X11StartStateWatcher() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void X11StartStateWatcher::await(int processId, WindowState state,
                                 std::chrono::milliseconds within) {
    if (state == WindowState::Normal || processId <= 0)
        return;
    std::thread ended;
    {
        std::lock_guard lock(mutex_);
        awaited_.push_back({processId, state, std::chrono::steady_clock::now() + within});
        if (!watching_) {
            watching_ = true;
            ended = std::move(thread_); // it has left its loop and only needs the lock to end
            thread_ = std::thread([this] { watch(); });
        }
    }
    if (ended.joinable())
        ended.join();
}

void X11StartStateWatcher::watch() {
    X11Connection connection(displayName_);
    std::unique_lock lock(mutex_);
    while (!stop_ && !awaited_.empty()) {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(awaited_, [&](const Awaited& a) { return a.deadline <= now; });
        if (connection.isOpen() && !awaited_.empty()) {
            std::vector<Awaited> waiting = awaited_;
            lock.unlock();
            std::vector<int> done;
            {
                X11ErrorTrap trap(connection.display());
                for (::Window window : clients(connection.display(), connection.root())) {
                    const auto pid = processOf(connection, window);
                    if (!pid || !isMapped(connection.display(), window))
                        continue;
                    for (const Awaited& a : waiting)
                        if (a.processId == *pid &&
                            std::find(done.begin(), done.end(), a.processId) == done.end()) {
                            apply(connection, window, a.state);
                            done.push_back(a.processId);
                        }
                }
            }
            lock.lock();
            std::erase_if(awaited_, [&](const Awaited& a) {
                return std::find(done.begin(), done.end(), a.processId) != done.end();
            });
        } else if (!connection.isOpen()) {
            awaited_.clear(); // no display: nothing can be shown differently
        }
        stopping_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stop_; });
    }
    watching_ = false;
}

} // namespace zk
