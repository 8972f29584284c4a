#pragma once
// Sending a macro to the running launcher (service "Zentrik", topic "System") the way the
// objects do: started and not waited for; a launcher that is not running is started when
// the services name its program; when nothing answers the macro is dropped silently.

#include <string>

namespace zk::automation {

struct AutomationServices;

inline constexpr const char* kLauncherService = "Zentrik";
inline constexpr const char* kLauncherTopic = "System";

// True when the macro was handed to a launcher; callers report success either way.
bool sendToLauncher(const AutomationServices& services, const std::string& macro);

} // namespace zk::automation
