// zkctl: checks and lists task files and talks to the launcher.
#include "tools/Commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Prints one entry per command from the command table: the name and usage on one line, the summary
// indented on the next.
void printHelp(std::ostream& out) {
    out << "usage: zkctl COMMAND [ARGUMENTS]\n\n";
    for (const zk::tools::Command& command : zk::tools::commands())
        out << "  zkctl " << command.name << " " << command.usage << "\n      " << command.summary
            << "\n";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the help goes to standard error with exit code 2, a usage error; asking
    // for help prints it to standard output and exits 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    // The first command whose name equals the first argument runs with the remaining arguments,
    // and its return value becomes the exit code.
    for (const zk::tools::Command& command : zk::tools::commands())
        if (command.name == args[0])
            return command.run(zk::tools::Args(args).subspan(1), std::cout, std::cerr);
    // An unknown name reports itself, then shows the help on standard error, and exits 2 like a
    // missing command.
    std::cerr << "zkctl: unknown command \"" << args[0] << "\"\n";
    printHelp(std::cerr);
    return 2;
}
