#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// A window as other programs and scripts name it: a plain 32-bit number, 0 for "no window".
using WindowHandle = std::uint32_t;

struct TitledWindow {
    WindowHandle handle = 0;
    std::string title; // UTF-8, at most 255 characters
    bool visible = false;
};

// The top-level windows of the user's desktop. Titles and class names are UTF-8 and are
// compared without regard to letter case, as users expect of a window search. Every call
// finds nothing (0, false, an empty list) when no desktop is reachable.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;

    // The topmost top-level window whose title equals title (the whole title).
    virtual WindowHandle findByTitle(const std::string& title) = 0;
    // The topmost top-level window of that window class, whatever its title.
    virtual WindowHandle findByClass(const std::string& className) = 0;
    // The topmost top-level window of that class with exactly that caption: how the
    // programs of the suite find each other's main windows.
    virtual WindowHandle findByClassAndCaption(const std::string& className,
                                               const std::string& caption) = 0;
    // Depth-first search from the topmost top-level window down: each window's descendants
    // are tested before the window itself; the first window whose caption contains
    // titlePart and whose class name contains classPart wins (empty parts match any).
    virtual WindowHandle findContaining(const std::string& titlePart,
                                        const std::string& classPart) = 0;

    // Shown on the screen, or minimised (a minimised window still counts as visible).
    virtual bool isVisible(WindowHandle window) = 0;
    // Asks for the window to become the active one, raises and focuses it, and reports
    // whether it really became active within a short bounded wait.
    virtual bool bringToForeground(WindowHandle window) = 0;
    // Every top-level window with a non-empty title, topmost first.
    virtual std::vector<TitledWindow> titledTopLevelWindows() = 0;
};

} // namespace zk
