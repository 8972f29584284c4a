#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Switches the launcher's automatic processing on or off.
int runProcessing(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
        err << "usage: zkctl processing on|off\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic,
                     args[0] == "on" ? "STARTPROCESSING" : "STOPPROCESSING", false, err);
}

} // namespace zk::tools
