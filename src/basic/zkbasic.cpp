// zkbasic: runs a BASIC script from the terminal. Print output goes to standard output;
// errors go to standard error with file, line and call stack, and the exit status is 1.

#include "basic/Disassembler.h"
#include "basic/Engine.h"
#include "basic/TerminalDialogs.h"
#include "platform/linux/process/PosixProcessLauncher.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int usage() {
    std::cerr << "usage: zkbasic [--disasm | --trace] FILE [ARGS...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool disasm = false, trace = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        std::string opt = argv[i];
        if (opt == "--disasm")
            disasm = true;
        else if (opt == "--trace")
            trace = true;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    std::string file = argv[i++];
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "zkbasic: cannot open " << file << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::string command;
    for (; i < argc; ++i)
        command += (command.empty() ? "" : " ") + std::string(argv[i]);

    basic::Engine engine;
    basic::TerminalDialogs dialogs(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
    zk::PosixProcessLauncher processes;
    basic::RuntimeServices services;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.commandLine = command;
    engine.setServices(std::move(services));
    engine.setErrorCallback([](const basic::ErrorReport& r) {
        std::cout.flush();
        std::cerr << r.format() << "\n";
        for (const auto& entry : r.callStack)
            std::cerr << "    in " << entry.procedure << " (" << entry.file << ":" << entry.line
                      << ")\n";
    });
    if (!engine.addModule(file, text.str()) || !engine.compile())
        return 1;
    if (disasm) {
        std::cout << basic::disassemble(*engine.program());
        return 0;
    }
    if (trace)
        engine.vm()->setTrace(&std::cerr);
    engine.vm()->setOutput([](std::string_view s) { std::cout << s; });
    bool ok = engine.run("Main");
    std::cout.flush();
    return ok ? 0 : 1;
}
