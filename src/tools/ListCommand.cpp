#include "taskmodel/TaskRow.h"
#include "tools/Commands.h"
#include "tools/TaskFileArgs.h"

#include <ostream>

namespace zk::tools {

int runList(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl list FILE\n";
        return 2;
    }
    ZKTaskList list(args[0]);
    if (!loadTaskFileForReading(list, err))
        return 1;
    for (int i = 0; i < list.Count(); ++i) {
        // The running marks live with the launcher; a task file alone knows none.
        const TaskRow row = makeTaskRow(*list.TaskAt(i), false);
        out << row.name << '\t' << row.hotkey << '\t' << row.nextTime << '\t' << row.nextDate
            << '\t' << row.frequency << '\t' << row.status << '\n';
    }
    return 0;
}

} // namespace zk::tools
