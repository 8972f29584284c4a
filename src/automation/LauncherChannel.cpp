/*
 * Hands a macro to the launcher over the macro channel without waiting, and names the launcher
 * program so the channel can start it. Without a channel it returns false.
 */
#include "automation/LauncherChannel.h"

#include "automation/AutomationServices.h"
#include "platform/CommandChannel.h"

namespace zk::automation {

bool sendToLauncher(const AutomationServices& services, const std::string& macro) {
    if (!services.macros)
        return false;
    MacroOptions options;
    options.wait = false;
    options.serviceApplication = services.launcherProgram;
    return services.macros->executeMacro(kLauncherService, kLauncherTopic, macro, options);
}

} // namespace zk::automation
