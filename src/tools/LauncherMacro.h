#pragma once
// Sending a macro from the command line, and the launcher's own service.

#include <iosfwd>
#include <string>

namespace zk::tools {

inline constexpr const char* kLauncherService = "Zentrik";
inline constexpr const char* kSystemTopic = "System";

// Executes macro on service and topic, waiting for the server's handler.
// With startLauncher, a launcher that is not running is started (the
// program "zentrik" beside zkctl) and asked once more. Exit code 0 when the
// macro was delivered, else 1 with a message on err.
int sendMacro(const std::string& service, const std::string& topic, const std::string& macro,
              bool startLauncher, std::ostream& err);

} // namespace zk::tools
