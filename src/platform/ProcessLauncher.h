#pragma once
// Starting programs and handing documents to the desktop. Programs are
// started directly, never through a shell: the arguments arrive as given.

#include "platform/DesktopWindows.h"

#include <string>
#include <vector>

namespace zk {

struct StartRequest {
    std::string program; // a path, or a name looked up in PATH
    std::vector<std::string> arguments;
    std::string workingFolder; // empty: the caller's current folder
    WindowState state =
        WindowState::Normal; // how its first window should appear, where the desktop allows
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program detached and returns once it runs (or has failed to
    // start, with the reason in error), giving its process id. Does not wait
    // for it to end.
    virtual bool start(const StartRequest& request, std::string& error,
                       int* processId = nullptr) = 0;
    // Opens a document with the desktop's default application.
    virtual bool openDocument(const std::string& path, const std::string& workingFolder,
                              std::string& error) = 0;
    // Sends a document to the default printer.
    virtual bool printDocument(const std::string& path, std::string& error) = 0;
};

} // namespace zk
