/*
 * Finds, inspects and activates the desktop's top-level windows over the single X connection held
 * in Impl. Each public method that queries the server first checks that the connection is open,
 * then holds the connection's mutex and an X11ErrorTrap, so a window vanishing mid-query makes
 * calls fail instead of ending the program. Searches walk the root's children topmost first,
 * replace each by the managed client inside it, and test it with a predicate built from caption
 * and class text. bringToForeground asks the window manager, raises and focuses the window, then
 * polls the keyboard focus until a deadline derived from activationWait.
 */
#include "platform/linux/x11/X11DesktopWindows.h"

#include "platform/linux/x11/TextMatching.h"
#include "platform/linux/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

namespace zk {

namespace {

// Titles and class names are read as a 256-character buffer would hold them.
constexpr std::size_t maxTextCharacters = 255;

} // namespace

// The helpers take no lock themselves; each is called from a public method that already holds the
// connection mutex and an error trap.
struct X11DesktopWindows::Impl {
    X11Connection connection;
    std::chrono::milliseconds activationWait;

    Impl(const std::string& displayName, std::chrono::milliseconds wait)
        : connection(displayName), activationWait(wait) {}

    Display* dpy() const { return connection.display(); }

    // The window's children, topmost first; empty when it has none or has gone.
    std::vector<::Window> children(::Window window) {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        // XQueryTree fails for a window that no longer exists, which gives an empty list here.
        if (!XQueryTree(dpy(), window, &root, &parent, &list, &count))
            return {};
        std::vector<::Window> out(list, list + count);
        if (list)
            XFree(list);
        // XQueryTree lists children bottom of the stack first, so the copy is reversed to put the
        // topmost first.
        return {out.rbegin(), out.rend()};
    }

    ::Window parentOf(::Window window) {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy(), window, &root, &parent, &list, &count))
            return 0;
        if (list)
            XFree(list);
        return parent;
    }

    // The property's items, as the server stores them (32-bit items come as longs).
    std::optional<std::vector<unsigned char>> property(::Window window, Atom name, Atom type,
                                                       int& format, unsigned long& items) {
        Atom actualType = None;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length argument counts 32-bit units, so at most 65536 of them are read and any
        // remainder is dropped; the property is not deleted, and only the requested type yields
        // items.
        if (XGetWindowProperty(dpy(), window, name, 0, 65536, False, type, &actualType, &format,
                               &items, &remaining, &data) != Success)
            return std::nullopt;
        // An actual type of None means the window has no such property.
        if (actualType == None) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        // Xlib hands 32-bit items back as longs, so on a 64-bit build 3 items of format 32 occupy
        // 24 bytes, while format 8 or 16 uses 1 or 2 bytes per item.
        const std::size_t unit = format == 32 ? sizeof(long) : format / 8;
        std::vector<unsigned char> bytes(data, data + items * unit);
        XFree(data);
        return bytes;
    }

    std::optional<long> cardinal(::Window window, const char* name, Atom type) {
        int format = 0;
        unsigned long items = 0;
        auto bytes = property(window, connection.atom(name), type, format, items);
        // Only the first 32-bit item is returned; an empty property or one of another format gives
        // nothing.
        if (!bytes || format != 32 || items == 0)
            return std::nullopt;
        long value = 0;
        std::memcpy(&value, bytes->data(), sizeof value);
        return value;
    }

    std::optional<long> wmState(::Window window) {
        // The first WM_STATE item is the client's state, such as NormalState or IconicState; any
        // value at all marks a client window.
        return cardinal(window, "WM_STATE", connection.atom("WM_STATE"));
    }

    // A frame of the window manager stands for the client inside it.
    ::Window clientOf(::Window window) {
        // A window carrying WM_STATE is already a client; otherwise a breadth-first search looks
        // for one below it.
        if (wmState(window))
            return window;
        std::deque<std::pair<::Window, int>> queue{{window, 0}};
        while (!queue.empty()) {
            auto [current, depth] = queue.front();
            queue.pop_front();
            for (::Window child : children(current)) {
                if (wmState(child))
                    return child;
                // Children found at depths 0 and 1 are queued, so descendants up to three levels
                // below the frame are tested before giving up.
                if (depth < 2)
                    queue.emplace_back(child, depth + 1);
            }
        }
        // Without a window manager no window has WM_STATE, so the root's child stands for itself.
        return window;
    }

    std::vector<::Window> topLevels() {
        std::vector<::Window> out;
        // One entry per child of the root, kept in topmost-first order.
        for (::Window child : children(connection.root()))
            out.push_back(clientOf(child));
        return out;
    }

    std::string caption(::Window window) {
        int format = 0;
        unsigned long items = 0;
        const Atom utf8 = connection.atom("UTF8_STRING");
        // _NET_WM_NAME is already UTF-8 and is taken as-is when it has 8-bit items; otherwise
        // WM_NAME is read.
        if (auto name = property(window, connection.atom("_NET_WM_NAME"), utf8, format, items);
            name && format == 8)
            return std::string(name->begin(), name->end());
        XTextProperty text{};
        if (!XGetWMName(dpy(), window, &text) || !text.value)
            return {};
        std::string result;
        // STRING is Latin-1 and UTF8_STRING is copied unchanged; any other encoding goes through
        // Xutf8TextPropertyToTextList, whose positive results count unconvertible characters and
        // still deliver a list, which is why the test is >= Success.
        if (text.encoding == XA_STRING) {
            result = latin1ToUtf8(std::string(reinterpret_cast<char*>(text.value), text.nitems));
        } else if (text.encoding == utf8) {
            result.assign(reinterpret_cast<char*>(text.value), text.nitems);
        } else {
            char** list = nullptr;
            int count = 0;
            if (Xutf8TextPropertyToTextList(dpy(), &text, &list, &count) >= Success && list) {
                for (int i = 0; i < count; ++i)
                    result += list[i];
                XFreeStringList(list);
            }
        }
        XFree(text.value);
        return result;
    }

    std::string className(::Window window) {
        XClassHint hint{};
        if (!XGetClassHint(dpy(), window, &hint))
            return {};
        // Only the class part of WM_CLASS is returned, but both strings are freed.
        std::string result = hint.res_class ? hint.res_class : "";
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return result;
    }

    bool visible(::Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(dpy(), window, &attributes))
            return false;
        // A minimised window, which is unmapped but has IconicState in WM_STATE, still counts as
        // visible; an absent WM_STATE compares unequal to IconicState.
        return attributes.map_state == IsViewable || wmState(window) == IconicState;
    }

    WindowHandle findTopLevel(const std::function<bool(::Window)>& matches) {
        if (!connection.isOpen())
            return 0;
        std::lock_guard lock(connection.mutex());
        // The trap lives until the return, so the destructor's XSync collects errors from every
        // query made in the loop.
        X11ErrorTrap trap(dpy());
        for (::Window window : topLevels()) {
            if (matches(window))
                return static_cast<WindowHandle>(window);
        }
        return 0;
    }

    // Descendants before the window itself, topmost child first.
    std::optional<::Window> searchBelow(::Window window,
                                        const std::function<bool(::Window)>& matches) {
        // Depth-first: a child's whole subtree is tested before the child itself, and the window
        // passed in is never tested here.
        for (::Window child : children(window)) {
            if (auto found = searchBelow(child, matches))
                return found;
            if (matches(child))
                return child;
        }
        return std::nullopt;
    }

    std::optional<::Window> windowManagerCheck() {
        // The check window must name itself in the same property; a stale value left by a window
        // manager that has exited fails one of the two reads.
        auto check = cardinal(connection.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (!check || *check == 0)
            return std::nullopt;
        auto self = cardinal(static_cast<::Window>(*check), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (!self || *self != *check)
            return std::nullopt;
        return static_cast<::Window>(*check);
    }

    bool hasFocus(::Window window) {
        ::Window focus = 0;
        int revert = 0;
        // The focus may be None (0) or PointerRoot (1), both excluded by the loop test; the walk
        // goes up through parents, so focus on any descendant of window counts, and it stops at
        // the root, at a failed query returning 0, or after 64 steps.
        XGetInputFocus(dpy(), &focus, &revert);
        for (int depth = 0; focus > PointerRoot && focus != connection.root() && depth < 64;
             ++depth) {
            if (focus == window)
                return true;
            focus = parentOf(focus);
        }
        return false;
    }

    bool isActiveWindow(::Window window) {
        auto active = cardinal(connection.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active && static_cast<::Window>(*active) == window;
    }

    // Active means holding the keyboard focus: the window manager may announce the active
    // window before the focus has moved, and keys typed then would go astray. A window that
    // takes no focus at all counts as active once the window manager says so.
    bool waitUntilActive(::Window window, bool windowManager,
                         std::chrono::steady_clock::time_point deadline) {
        // Polls every 10 ms. At the deadline, the window manager's _NET_ACTIVE_WINDOW is accepted
        // only when windowManager is true.
        for (;;) {
            if (hasFocus(window))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return windowManager && isActiveWindow(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

X11DesktopWindows::X11DesktopWindows(const std::string& displayName,
                                     std::chrono::milliseconds activationWait)
    : impl_(std::make_unique<Impl>(displayName, activationWait)) {}

X11DesktopWindows::~X11DesktopWindows() = default;

bool X11DesktopWindows::hasDisplay() const {
    return impl_->connection.isOpen();
}

WindowHandle X11DesktopWindows::findByTitle(const std::string& title) {
    return impl_->findTopLevel(
        [&](::Window w) { return equalsIgnoringCase(impl_->caption(w), title); });
}

WindowHandle X11DesktopWindows::findByClass(const std::string& className) {
    return impl_->findTopLevel(
        [&](::Window w) { return equalsIgnoringCase(impl_->className(w), className); });
}

WindowHandle X11DesktopWindows::findByClassAndCaption(const std::string& className,
                                                      const std::string& caption) {
    // Both the class and the caption must match exactly, ignoring case.
    return impl_->findTopLevel([&](::Window w) {
        return equalsIgnoringCase(impl_->className(w), className) &&
               equalsIgnoringCase(impl_->caption(w), caption);
    });
}

bool X11DesktopWindows::windowExists(const std::string& windowClass, const std::string& caption) {
    // True when any top-level window has both this class and this caption.
    return findByClassAndCaption(windowClass, caption) != 0;
}

WindowHandle X11DesktopWindows::findContaining(const std::string& titlePart,
                                               const std::string& classPart) {
    // An empty titlePart or classPart matches every window, because searching for an empty string
    // finds it at position 0.
    if (!impl_->connection.isOpen())
        return 0;
    std::lock_guard lock(impl_->connection.mutex());
    X11ErrorTrap trap(impl_->dpy());
    auto matches = [&](::Window w) {
        // Text is cut to 255 characters before matching, so a part that only occurs beyond that
        // point does not match.
        return containsIgnoringCase(truncateCharacters(impl_->caption(w), maxTextCharacters),
                                    titlePart) &&
               containsIgnoringCase(truncateCharacters(impl_->className(w), maxTextCharacters),
                                    classPart);
    };
    // Within each top-level, its descendants are tried before the top-level itself.
    for (::Window window : impl_->topLevels()) {
        if (auto found = impl_->searchBelow(window, matches))
            return static_cast<WindowHandle>(*found);
        if (matches(window))
            return static_cast<WindowHandle>(window);
    }
    return 0;
}

bool X11DesktopWindows::isVisible(WindowHandle window) {
    // Handle 0 and a closed connection both give false without contacting the server.
    if (!impl_->connection.isOpen() || window == 0)
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    X11ErrorTrap trap(impl_->dpy());
    return impl_->visible(window);
}

bool X11DesktopWindows::bringToForeground(WindowHandle window) {
    if (!impl_->connection.isOpen() || window == 0)
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    X11ErrorTrap trap(impl_->dpy());
    Display* dpy = impl_->dpy();
    XWindowAttributes attributes{};
    // Failure here means the window is gone.
    if (!XGetWindowAttributes(dpy, window, &attributes))
        return false;
    const bool viewable = attributes.map_state == IsViewable;
    // A hidden window cannot become the active one; a minimised one is restored by the
    // window manager when asked to activate it.
    if (!viewable && impl_->wmState(window) != IconicState)
        return false;
    // Both deadlines are measured from this point, so the whole call waits at most activationWait
    // in total.
    const auto start = std::chrono::steady_clock::now();
    const bool windowManager = impl_->windowManagerCheck().has_value();
    if (windowManager) {
        // An EWMH activation request is a ClientMessage sent to the root with the substructure
        // masks, which is how the window manager receives it.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = impl_->connection.atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager: obeyed without focus-stealing checks
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, impl_->connection.root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XRaiseWindow(dpy, window);
        XSync(dpy, False);
        // With the default one second, this first wait lasts up to 500 ms and accepts only real
        // keyboard focus; on failure the code falls through and sets the focus itself.
        if (impl_->waitUntilActive(window, false, start + impl_->activationWait / 2))
            return true;
    } else {
        XRaiseWindow(dpy, window);
    }
    // The attributes are read again because activation may have restored a minimised window; focus
    // is only set on a viewable window, as X refuses focus on an unmapped one.
    if (XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    // With a window manager, the final wait also accepts its _NET_ACTIVE_WINDOW at the deadline;
    // without one, only real focus counts.
    return impl_->waitUntilActive(window, windowManager, start + impl_->activationWait);
}

std::vector<TitledWindow> X11DesktopWindows::titledTopLevelWindows() {
    std::vector<TitledWindow> out;
    if (!impl_->connection.isOpen())
        return out;
    std::lock_guard lock(impl_->connection.mutex());
    X11ErrorTrap trap(impl_->dpy());
    for (::Window window : impl_->topLevels()) {
        std::string title = truncateCharacters(impl_->caption(window), maxTextCharacters);
        // Windows whose caption is empty are left out; the rest keep their topmost-first order.
        if (!title.empty())
            out.push_back(TitledWindow{static_cast<WindowHandle>(window), std::move(title),
                                       impl_->visible(window)});
    }
    return out;
}

} // namespace zk
