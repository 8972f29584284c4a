#pragma once
// What the library's objects reach outside themselves. The library's composition root fills
// it with the real adapters once; tests fill it with their own.

#include <functional>
#include <memory>
#include <string>

namespace zk {
class DesktopWindows;
class DialUp;
class MacroClient;
class RegistryStore;
} // namespace zk

namespace zk::automation {

struct AutomationServices {
    // The channel to the launcher, and the launcher program started when it does not answer
    // (empty: none is started).
    MacroClient* macros = nullptr;
    std::string launcherProgram;
    DesktopWindows* windows = nullptr;
    // The user's preferences (which task file is theirs).
    RegistryStore* store = nullptr;
    // A dialer of its own for every System object.
    std::function<std::unique_ptr<DialUp>()> makeDialUp;
    // The folders a script asks for as the Windows and the system directory.
    std::string windowsDir;
    std::string systemDir;
};

} // namespace zk::automation
