/*
 * Prints a status summary: whether the launcher's bus service is served, its processing flag, the
 * preferred task and log files, the next due task of that file, and the value names under the
 * running key of the registry store. Each line is printed even when its source fails. The exit
 * code is 0 only when the launcher is served.
 */
#include "common/ZKPreferences.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/DateTime.h"
#include "taskmodel/NextDue.h"
#include "tools/Commands.h"
#include "tools/LauncherMacro.h"
#include "tools/TaskFileArgs.h"

#include <ostream>
#include <sstream>

namespace zk::tools {

// What a user asks first: is the launcher there, is it processing, which
// files does it use, what comes next, what runs now.
int runStatus(Args args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "usage: zkctl status\n";
        return 2;
    }
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    ZKPreferences prefs(store, false);
    const bool launcher = SdBusMacroClient().isServed(kLauncherService);
    const std::string file = preferredTaskFile();
    out << "launcher:   " << (launcher ? "running" : "not running") << "\n";
    // The stored flag is shown only when the launcher is running; otherwise the line reads "-".
    out << "processing: "
        << (!launcher                           ? "-"
            : prefs.GetFlag(ZKFlag::Processing) ? "on"
                                                : "paused")
        << "\n";
    out << "task file:  " << file << "\n";
    out << "log file:   " << preferredLogFile() << "\n";
    ZKTaskList list(file);
    std::ostringstream why;
    if (loadTaskFileForReading(list, why)) {
        const TaskPtr next = NextDueTask(list);
        out << "next due:   "
            << (next ? "\"" + next->TaskName + "\" at " +
                           formatStandardDateTime(next->LaunchDateTime)
                     : std::string("none"))
            << "\n";
    } else {
        out << "next due:   " << why.str();
    }
    out << "running:   ";
    // Each value name under the running key is printed in quotes. A missing key and an empty one
    // both print " none".
    const auto running = store.valueNames(RegistryHive::CurrentUser, kRunningKey);
    if (!running || running->empty())
        out << " none";
    for (const std::string& name : running.value_or(std::vector<std::string>{}))
        out << " \"" << name << "\"";
    out << "\n";
    return launcher ? 0 : 1;
}

} // namespace zk::tools
