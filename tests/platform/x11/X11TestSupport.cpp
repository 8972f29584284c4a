/*
 * Test helpers that start processes and drive a real X server. ChildProcess spawns a program with
 * its stdout on a pipe, reads its output line by line within deadlines and stops it on
 * destruction. PrivateXServer uses it to start Xvfb and learns the display name from Xvfb's first
 * line. KeyRecorder runs the key recorder program: a reader thread queues its lines under a mutex
 * and condition variable, and collect sends a numbered sync message that marks the end of the keys
 * to gather. TestWindow creates titled, classed windows and changes their map state, while the two
 * wait functions poll the server until a state is reached or time runs out.
 */
#include "X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
    // On pipe failure the constructor returns without spawning, and pid_ and out_ keep their
    // initial values.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> env;
    // Inherited entries whose "NAME=" part matches an override are dropped, and the overrides are
    // appended after them; DISPLAY=:5 passed in replaces an inherited DISPLAY, for example.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& over : environment)
            replaced |= entry.substr(0, entry.find('=') + 1) == over.substr(0, over.find('=') + 1);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> args, envp;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end. O_CLOEXEC keeps both original descriptors
    // out of the child, while the duplicate on STDOUT_FILENO stays open in it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read reports end of file once the child has exited.
    close(fds[1]);
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    terminate();
    if (out_ >= 0)
        close(out_);
}

void ChildProcess::terminate() {
    if (pid_ > 0) {
        // SIGTERM is followed by a blocking wait that reaps the child; resetting pid_ makes a
        // second call, such as the destructor's after an explicit terminate, do nothing.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// A complete line already in buffer_ is returned first; otherwise the call reads up to 4096 bytes
// at a time and keeps any partial line for the next call. It returns nullopt on timeout, end of
// file or a read error, so a final line with no newline is never returned.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        // A poll that times out or is interrupted loops back, and the remaining time is computed
        // again.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// Checks every 10 ms without blocking. It returns the exit code, or -1 for a child killed by a
// signal or one still running at the deadline; in that case pid_ is kept, so the destructor still
// terminates it.
int ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

PrivateXServer::PrivateXServer() {
    // Xvfb picks a free display and writes its number to the descriptor named: its stdout.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                             "800x600x24", "-nolisten", "tcp"});
    // name_ stays empty if Xvfb writes no number within 10 s.
    if (auto number = server_->readLine(10s); number && !number->empty())
        name_ = ":" + *number;
}

KeyRecorder::KeyRecorder(const std::string& title, const std::string& displayName) {
    std::vector<std::string> env;
    if (!displayName.empty())
        env.push_back("DISPLAY=" + displayName);
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    // Only the shared display, named by an empty name, waits for its window manager; on failure no
    // recorder process is started.
    if (!display_ || (displayName.empty() && !waitForWindowManager(display_)))
        return; // the shared display has its window manager; private ones have none
    process_.emplace(std::vector<std::string>{ZK_KEY_RECORDER, title}, env);
    // The reader thread blocks up to an hour per line. Each line, or the end of output, is
    // recorded under mutex_ and announced to any waiter.
    reader_ = std::thread([this] {
        for (;;) {
            auto line = process_->readLine(1h);
            std::lock_guard lock(mutex_);
            if (!line) {
                ended_ = true;
                arrived_.notify_all();
                return;
            }
            lines_.push_back(std::move(*line));
            arrived_.notify_all();
        }
    });
    // Lines that come before "ready <id>" are discarded, and the decimal window id follows the
    // prefix. If output ends or no line arrives within 10 s, window_ keeps its initial value.
    while (auto line = nextLine(10s)) {
        if (line->rfind("ready ", 0) == 0) {
            window_ = std::stoul(line->substr(6));
            return;
        }
    }
}

KeyRecorder::~KeyRecorder() {
    // Terminating first matters: the reader only returns once its read meets end of file, so
    // joining before it could block for up to an hour.
    if (process_)
        process_->terminate(); // the reader then meets the end of its output
    if (reader_.joinable())
        reader_.join();
    // The process is released only after the join, because the reader thread uses process_.
    process_.reset();
    if (display_)
        XCloseDisplay(display_);
}

std::optional<std::string> KeyRecorder::nextLine(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Lines still queued are handed out even after the output has ended; nullopt comes only on
    // timeout or once the queue is empty and the output has ended.
    arrived_.wait_for(lock, timeout, [this] { return !lines_.empty() || ended_; });
    if (lines_.empty())
        return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::vector<RecordedKey> KeyRecorder::collect(std::chrono::milliseconds timeout) {
    std::vector<RecordedKey> keys;
    if (!started() || !display_)
        return keys;
    // Queued behind every key event that the server has already delivered.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "ZK_SYNC", False);
    event.xclient.format = 32;
    // A fresh serial for each call keeps a sync reply left from an earlier collect from ending
    // this one.
    event.xclient.data.l[0] = ++serial_;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    // XSync sends the request to the server before the wait for the reply begins.
    XSync(display_, False);
    const std::string expected = "sync " + std::to_string(serial_);
    while (auto line = nextLine(timeout)) {
        if (getenv("ZK_DEBUG_RECORDER"))
            fprintf(stderr, "recorder: %s\n", line->c_str());
        if (*line == expected)
            break;
        char kind[16] = {};
        RecordedKey key;
        // Key lines read "kind keycode state keysym", with the keysym in hex. Any other line, such
        // as an older sync reply, fails the scan and is skipped.
        if (std::sscanf(line->c_str(), "%15s %u %u %lx", kind, &key.keycode, &key.state,
                        &key.keysym) == 4) {
            key.press = std::strcmp(kind, "press") == 0;
            keys.push_back(key);
        }
    }
    return keys;
}

std::string KeyRecorder::render(const std::vector<RecordedKey>& keys) {
    static const std::map<unsigned long, std::string> names = {
        {XK_Tab, "<TAB>"},    {XK_Return, "<ENTER>"}, {XK_BackSpace, "<BS>"}, {XK_Escape, "<ESC>"},
        {XK_Delete, "<DEL>"}, {XK_F4, "<F4>"},        {XK_Home, "<HOME>"},    {XK_F12, "<F12>"},
    };
    std::string out;
    for (const auto& key : keys) {
        // Only presses of non-modifier keys are rendered; Shift leaves no mark, since the keysym
        // is already the shifted one, so Shift+a renders as "A".
        if (!key.press || IsModifierKey(key.keysym))
            continue;
        if (key.state & ControlMask)
            out += "C-";
        if (key.state & Mod1Mask)
            out += "A-";
        if (auto name = names.find(key.keysym); name != names.end()) {
            out += name->second;
            continue;
        }
        const char32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(key.keysym));
        // A keysym with no character and no name in the table renders as <?decimal keysym>.
        if (c == 0) {
            out += "<?" + std::to_string(key.keysym) + ">";
            continue;
        }
        // Eight bytes hold any UTF-8 sequence of up to four bytes plus its terminator.
        char utf8[8] = {};
        xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(key.keysym), utf8, sizeof utf8);
        out += utf8;
    }
    return out;
}

TestWindow::TestWindow(Display* display, const std::string& title, const std::string& className,
                       Window parent)
    : display_(display) {
    // A 200×100 window at (20,20) with no border, placed under the root unless a parent is given.
    window_ = XCreateSimpleWindow(display, parent ? parent : DefaultRootWindow(display), 20, 20,
                                  200, 100, 0, 0, 0);
    // The title is set both as WM_NAME and as UTF-8 in _NET_WM_NAME, so a finder reading either
    // property sees it.
    XStoreName(display, window_, title.c_str());
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    std::string name = "zk_test";
    // The instance name is always "zk_test"; only the class comes from the caller.
    XClassHint hint{name.data(), const_cast<char*>(className.c_str())};
    XSetClassHint(display, window_, &hint);
    // The sync makes the window and its properties exist on the server before another connection
    // looks for them.
    XSync(display, False);
}

TestWindow::~TestWindow() {
    destroy();
}

void TestWindow::map() {
    XMapWindow(display_, window_);
    XSync(display_, False);
}

void TestWindow::unmap() {
    XUnmapWindow(display_, window_);
    // A window manager learns of a withdrawal from a synthetic UnmapNotify too.
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.event = DefaultRootWindow(display_);
    event.xunmap.window = window_;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

void TestWindow::iconify() {
    XIconifyWindow(display_, window_, DefaultScreen(display_));
    XSync(display_, False);
}

void TestWindow::destroy() {
    // Zeroing window_ lets destroy be called more than once, so the destructor after an explicit
    // destroy does nothing.
    if (window_) {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = 0;
    }
}

bool waitForWindowManager(Display* display, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool announced = false;
    // The first phase polls every 50 ms until the root's _NET_SUPPORTING_WM_CHECK property holds
    // one window.
    while (!announced && std::chrono::steady_clock::now() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &items, &remaining, &data) == Success &&
            data) {
            XFree(data);
            announced = items == 1;
        }
        if (!announced)
            std::this_thread::sleep_for(50ms);
    }
    if (!announced)
        return false;
    // Announced is not yet at work: openbox drops the map requests of its first moments.
    // A window that it frames and shows proves that it is; a new probe each second.
    while (std::chrono::steady_clock::now() < deadline) {
        // Each probe is destroyed at the end of its iteration, so probes that fail leave nothing
        // behind; the same deadline bounds both phases.
        TestWindow probe(display, "Window manager probe", "ZkTest");
        probe.map();
        if (waitForMapState(display, probe.handle(), true, 1s))
            return true;
    }
    return false;
}

bool waitForMapState(Display* display, Window window, bool viewable,
                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 20 ms. Asking for viewable == false is met by any state other than IsViewable,
    // unmapped and unviewable included; if the attributes cannot be read, polling goes on until
    // the timeout.
    while (std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            (attributes.map_state == IsViewable) == viewable)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}
