#include "tools/Commands.h"
#include "tools/LauncherMacro.h"

#include <ostream>

namespace zk::tools {

// Has the launcher run step lines as a task of their own, in one
// "PLAYSTEPS: " macro: the first line right after the keyword, every line
// ended by CR LF. The launcher is started when it is not running.
int runPlay(Args args, std::ostream&, std::ostream& err) {
    if (args.empty()) {
        err << "usage: zkctl play \"STEP LINE\" [\"STEP LINE\" ...]\n";
        return 2;
    }
    std::string macro = "PLAYSTEPS: ";
    for (const std::string& line : args) {
        if (line.find_first_of("\r\n") != std::string::npos) {
            err << "zkctl play: a step line is one line: \"" << line << "\"\n";
            return 2;
        }
        macro += line + "\r\n";
    }
    return sendMacro(kLauncherService, kSystemTopic, macro, true, err);
}

} // namespace zk::tools
