#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Stops a running task; a launcher that is not running is left so.
int runKill(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl kill NAME\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic, "KILL: " + args[0], false, err);
}

} // namespace zk::tools
