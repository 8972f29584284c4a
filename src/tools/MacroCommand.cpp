#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Any macro to any service and topic, waiting for it to be handled.
int runMacro(Args args, std::ostream&, std::ostream& err) {
    if (args.size() != 3) {
        err << "usage: zkctl macro SERVICE TOPIC TEXT\n";
        return 2;
    }
    return sendMacro(args[0], args[1], args[2], false, err);
}

} // namespace zk::tools
