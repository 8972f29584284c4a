#include "common/ZKPreferences.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/DateTime.h"
#include "tools/Commands.h"
#include "tools/LauncherMacro.h"
#include "tools/TaskFileArgs.h"

#include <ostream>
#include <sstream>

namespace zk::tools {
namespace {

// The active scheduled task that is due first, as "NAME at TIME".
std::string nextDue(const ZKTaskList& list) {
    TaskPtr first;
    for (int i = 0; i < list.Count(); ++i) {
        const TaskPtr task = list.TaskAt(i);
        if (task->Active && task->hasTrigger(Trigger::Scheduled) &&
            (!first || task->LaunchDateTime.value < first->LaunchDateTime.value))
            first = task;
    }
    if (!first)
        return "none";
    return "\"" + first->TaskName + "\" at " + formatStandardDateTime(first->LaunchDateTime);
}

} // namespace

// What a user asks first: is the launcher there, is it processing, which
// file does it use, what comes next, what runs now.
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
    out << "processing: "
        << (!launcher ? "-" : prefs.GetFlag(ZKFlag::Processing) ? "on" : "paused") << "\n";
    out << "task file:  " << file << "\n";
    ZKTaskList list(file);
    std::ostringstream why;
    out << "next due:   " << (loadTaskFileForReading(list, why) ? nextDue(list) : why.str());
    if (why.str().empty())
        out << "\n";
    out << "running:   ";
    const auto running = store.valueNames(RegistryHive::CurrentUser, kRunningKey);
    if (!running || running->empty())
        out << " none";
    for (const std::string& name : running.value_or(std::vector<std::string>{}))
        out << " \"" << name << "\"";
    out << "\n";
    return launcher ? 0 : 1;
}

} // namespace zk::tools
