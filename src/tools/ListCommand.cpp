#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/TaskRow.h"
#include "tools/Commands.h"
#include "tools/TaskFileArgs.h"

#include <ostream>

namespace zk::tools {

// One tab-separated row per task under a header with the administration
// program's column captions; a task the launcher runs now shows "Running".
int runList(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) {
        err << "usage: zkctl list [FILE]\n";
        return 2;
    }
    ZKTaskList list(args.empty() ? preferredTaskFile() : args[0]);
    if (!loadTaskFileForReading(list, err))
        return 1;
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    ZKPreferences marks(store, false);
    out << "Task Name\tHotkey\tNext Time\tNext Date\tFrequency\tStatus\n";
    for (int i = 0; i < list.Count(); ++i) {
        const ZKTask& task = *list.TaskAt(i);
        const TaskRow row = makeTaskRow(task, marks.IsTaskMarkedRunning(task.TaskName));
        out << row.name << '\t' << row.hotkey << '\t' << row.nextTime << '\t' << row.nextDate
            << '\t' << row.frequency << '\t' << row.status << '\n';
    }
    return 0;
}

} // namespace zk::tools
