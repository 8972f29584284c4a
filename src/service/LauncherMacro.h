#pragma once
// What a macro sent to the launcher asks for. Only the macro's first line is
// tested: each keyword found anywhere in it (case-sensitive) asks for its
// reaction, in the order of the fields below, so one line may ask for
// several. Argument positions count from the start of the line, wherever
// the keyword was found.

#include <optional>
#include <string>
#include <vector>

namespace zk {

struct LauncherMacro {
    std::optional<std::string> launch;                 // "LAUNCH: " task name
    bool update = false;                               // "UPDATE"
    std::optional<std::string> kill;                   // "KILL: " task name
    bool startProcessing = false;                      // "STARTPROCESSING"
    bool stopProcessing = false;                       // "STOPPROCESSING"
    bool killZentrik = false;                          // "KILLZENTRIK"
    std::optional<std::vector<std::string>> playSteps; // "PLAYSTEPS: " step lines
};

LauncherMacro parseLauncherMacro(const std::string& macro);

} // namespace zk
