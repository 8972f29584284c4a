#pragma once
// Finding a program's top-level window by its class and caption: how the
// programs tell whether another of them is running (the launcher's hidden
// window, the administration program's main window).

#include <string>

namespace zk {

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // True when a top-level window of that class with exactly that caption
    // exists; false when there is none or no display to look on.
    virtual bool windowExists(const std::string& windowClass, const std::string& caption) = 0;
};

} // namespace zk
