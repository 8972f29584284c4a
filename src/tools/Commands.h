#pragma once
// zkctl's subcommands. Each lives in a source of its own and is listed once
// in Commands.cpp.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zk::tools {

using Args = std::span<const std::string>;

// Exit codes: 0 success, 1 the thing asked about is bad or absent, 2 usage.
using CommandFunction = int (*)(Args args, std::ostream& out, std::ostream& err);

struct Command {
    std::string_view name;
    std::string_view usage; // the arguments, as shown in the help
    std::string_view summary;
    CommandFunction run;
};

std::span<const Command> commands();

int runCheck(Args args, std::ostream& out, std::ostream& err);
int runList(Args args, std::ostream& out, std::ostream& err);
int runNext(Args args, std::ostream& out, std::ostream& err);
int runExec(Args args, std::ostream& out, std::ostream& err);
int runReg(Args args, std::ostream& out, std::ostream& err);
int runLaunch(Args args, std::ostream& out, std::ostream& err);
int runKill(Args args, std::ostream& out, std::ostream& err);
int runReload(Args args, std::ostream& out, std::ostream& err);
int runStatus(Args args, std::ostream& out, std::ostream& err);
int runPlay(Args args, std::ostream& out, std::ostream& err);
int runProcessing(Args args, std::ostream& out, std::ostream& err);
int runMacro(Args args, std::ostream& out, std::ostream& err);
int runRegister(Args args, std::ostream& out, std::ostream& err);
int runUnregister(Args args, std::ostream& out, std::ostream& err);

} // namespace zk::tools
