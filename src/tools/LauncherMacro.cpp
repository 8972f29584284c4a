/*
 * Sends one macro through SdBusMacroClient and turns the result into zkctl's exit code.
 */
#include "tools/LauncherMacro.h"

#include "common/ProgramFolders.h"
#include "platform/linux/dbus/SdBusMacroClient.h"

#include <ostream>

namespace zk::tools {

int sendMacro(const std::string& service, const std::string& topic, const std::string& macro,
              bool startLauncher, std::ostream& err) {
    MacroOptions options;
    if (startLauncher)
        options.serviceApplication = ProgramFolder() + "zentrik";
    SdBusMacroClient client;
    if (client.executeMacro(service, topic, macro, options))
        return 0;
    err << "zkctl: no server of \"" << service << "\", topic \"" << topic << "\" took the macro\n";
    return 1;
}

} // namespace zk::tools
