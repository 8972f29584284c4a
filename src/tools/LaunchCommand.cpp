#include "tools/Commands.h"
#include "tools/LauncherMacro.h"
#include "tools/TaskFileArgs.h"

#include <ostream>
#include <sstream>

namespace zk::tools {

// Runs a task now, as the administration program's Run does: the launcher is
// started when it is not running. A name that no task of the launcher's task
// file has is a usage error, since the launcher would ignore it silently; a
// file that cannot be read now leaves the question to the launcher, which
// keeps the list it last read.
int runLaunch(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl launch NAME\n";
        return 2;
    }
    ZKTaskList list(preferredTaskFile());
    std::ostringstream unreadable;
    if (loadTaskFileForReading(list, unreadable) && !list.taskNamed(args[0])) {
        err << "zkctl launch: no task named \"" << args[0] << "\" in " << list.FileName
            << " (names are matched exactly, case included)\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic, "LAUNCH: " + args[0], true, err);
}

} // namespace zk::tools
