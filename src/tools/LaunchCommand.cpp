#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Runs a task now, as the administration program's Run does: the launcher is
// started when it is not running.
int runLaunch(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl launch NAME\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic, "LAUNCH: " + args[0], true, err);
}

} // namespace zk::tools
