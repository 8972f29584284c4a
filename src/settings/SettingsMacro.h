#pragma once
// What a macro sent to the administration program asks for. Only its first
// line counts; each keyword is searched for anywhere in it (case-sensitive)
// and independently of the others, so "MESSAGE: please UPDATE" both shows a
// message and reloads the list. Arguments start at fixed positions counted
// from the start of the line, wherever the keyword was found.

#include <optional>
#include <string>

namespace zk::settings {

struct SettingsMacro {
    std::optional<std::string> taskStart; // "TASKSTART: ": from position 11 (with its blank)
    std::optional<std::string> message;   // "MESSAGE: ": from position 10
    bool update = false;                  // "UPDATE"
    bool shutdown = false;                // "SHUTDOWN"
};

SettingsMacro parseSettingsMacro(const std::string& macro);

} // namespace zk::settings
