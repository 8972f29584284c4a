#pragma once

#include "platform/DesktopWindows.h"
#include "platform/WindowFinder.h"

#include <chrono>
#include <memory>
#include <string>

namespace zk {

// The desktop's windows on an X server. Top-level windows are the clients a window manager
// frames (or the root's children where none runs), topmost first; class is the class part of
// WM_CLASS, caption _NET_WM_NAME or else WM_NAME. Bringing a window forward asks the window
// manager through _NET_ACTIVE_WINDOW, raises and focuses it, then waits up to activationWait
// for it to become active. It is also the programs' WindowFinder: whether a window of a
// class with a caption exists.
class X11DesktopWindows : public DesktopWindows, public WindowFinder {
public:
    explicit X11DesktopWindows(const std::string& displayName = {},
                               std::chrono::milliseconds activationWait = std::chrono::seconds(1));
    ~X11DesktopWindows() override;

    bool hasDisplay() const;

    WindowHandle findByTitle(const std::string& title) override;
    WindowHandle findByClass(const std::string& className) override;
    WindowHandle findByClassAndCaption(const std::string& className,
                                       const std::string& caption) override;
    WindowHandle findContaining(const std::string& titlePart,
                                const std::string& classPart) override;
    bool isVisible(WindowHandle window) override;
    bool bringToForeground(WindowHandle window) override;
    std::vector<TitledWindow> titledTopLevelWindows() override;

    bool windowExists(const std::string& windowClass, const std::string& caption) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
