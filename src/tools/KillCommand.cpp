#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "tools/Commands.h"
#include "tools/LauncherMacro.h"
#include "tools/TaskFileArgs.h"

#include <ostream>
#include <sstream>

namespace zk::tools {

// Stops a running task; a launcher that is not running is left so. A name
// that is neither a task of the task file nor running is a usage error, since
// the launcher would ignore it silently.
int runKill(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl kill NAME\n";
        return 2;
    }
    const std::string& name = args[0];
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    ZKPreferences marks(store, false);
    const bool running = marks.IsTaskMarkedRunning(name);
    ZKTaskList list(preferredTaskFile());
    std::ostringstream unreadable;
    if (!running && loadTaskFileForReading(list, unreadable) && !list.taskNamed(name)) {
        err << "zkctl kill: no task named \"" << name << "\" in " << list.FileName
            << " (names are matched exactly, case included)\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic, "KILL: " + name, false, err);
}

} // namespace zk::tools
