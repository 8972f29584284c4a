#pragma once

// Internal to the X11 adapters: this header brings in Xlib, so only the adapters' sources
// include it; the adapters' public headers stay free of X11 types.

#include <X11/Xlib.h>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zk {

// One connection to the X server, opened on the display given (or $DISPLAY when empty).
// Each adapter owns one, and serialises its use with mutex().
class X11Connection {
public:
    explicit X11Connection(const std::string& displayName);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    ::Window root() const { return root_; }
    std::mutex& mutex() { return mutex_; }
    Atom atom(const char* name);

private:
    Display* display_ = nullptr;
    ::Window root_ = 0;
    std::mutex mutex_;
    std::unordered_map<std::string, Atom> atoms_;
};

// The process's Xlib error handler while any connection of ours is open.
int x11TrapErrors(Display* display, XErrorEvent* event);

// Catches the X errors of one connection on this thread while it lives, instead of letting
// Xlib's default handler end the program (a window can vanish between any two requests).
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far; true when any failed.
    bool syncAndCheck();
    bool failed() const { return errorCode_ != 0; }
    int errorCode() const { return errorCode_; }

private:
    friend int x11TrapErrors(Display*, XErrorEvent*);
    Display* display_;
    X11ErrorTrap* previous_;
    int errorCode_ = 0;
};

} // namespace zk
