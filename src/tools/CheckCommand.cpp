#include "tools/Commands.h"
#include "tools/TaskFileArgs.h"

#include <ostream>

namespace zk::tools {

int runCheck(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: zkctl check FILE\n";
        return 2;
    }
    ZKTaskList list(args[0]);
    if (!loadTaskFileForReading(list, err))
        return 1;
    int active = 0, steps = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TaskPtr task = list.TaskAt(i);
        active += task->Active;
        steps += static_cast<int>(task->Steps.size());
    }
    out << args[0] << ": a good task file with " << list.Count() << " tasks (" << active
        << " active, " << steps << " steps)\n";
    return 0;
}

} // namespace zk::tools
