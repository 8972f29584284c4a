// zkbasic: runs a BASIC script from the terminal through the engine's control. Print output goes to
// standard output; errors go to standard error with file, line and call stack, and the exit status
// is 1.

#include "basic/Disassembler.h"
#include "basic/Engine.h"
#include "basic/ScriptControl.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: zkbasic [--disasm | --trace] FILE [ARGS...]\n";
    return 2;
}

void addCommand(basic::Engine& engine, const std::string& command) {
    engine.builtins().add(
        "Command", 0, 0, basic::VType::String,
        [command](basic::BasicVm&, basic::Value*, int) { return basic::Value::str(command); });
}

int disassembleFile(const std::string& file, std::istream& in) {
    std::stringstream text;
    text << in.rdbuf();
    basic::Engine engine;
    addCommand(engine, {});
    engine.setErrorCallback([](const basic::ErrorReport& r) { std::cerr << r.format() << "\n"; });
    if (!engine.addModule(file, text.str()) || !engine.compile())
        return 1;
    std::cout << basic::disassemble(*engine.program());
    return 0;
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
    if (disasm)
        return disassembleFile(file, in);

    std::string command;
    for (; i < argc; ++i)
        command += (command.empty() ? "" : " ") + std::string(argv[i]);

    basic::ScriptControl control;
    basic::RuntimeServices services;
    services.commandLine = command;
    control.setServices(services);
    control.OnPrepareEngine = [command](basic::Engine& engine) { addCommand(engine, command); };
    control.OnEngineReady = [trace](basic::Engine& engine) {
        if (trace)
            engine.vm()->setTrace(&std::cerr);
        engine.vm()->setOutput([](std::string_view s) { std::cout << s; });
    };
    control.OnErrorAlert = [&control](const std::string& text) {
        std::cout.flush();
        std::cerr << text << "\n";
        for (const auto& entry : control.lastErrorReport().callStack)
            std::cerr << "    in " << entry.procedure << " (" << entry.file << ":" << entry.line
                      << ")\n";
    };
    bool started = control.RunFile(file);
    control.Wait();
    std::cout.flush();
    return started && control.ErrorText().empty() ? 0 : 1;
}
