#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Has a running launcher read its task file again now; it also does so by
// itself when the file changes on disk.
int runReload(Args args, std::ostream&, std::ostream& err) {
    if (!args.empty()) {
        err << "usage: zkctl reload\n";
        return 2;
    }
    return sendMacro(kLauncherService, kSystemTopic, "UPDATE", false, err);
}

} // namespace zk::tools
