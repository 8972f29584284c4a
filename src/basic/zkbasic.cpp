// zkbasic: runs a BASIC script from the terminal through the engine's control, with the
// automation objects attached as the launcher attaches them ("CurrentTask.", "Zentrik.",
// "Action."). Print output goes to standard output; errors go to standard error with file,
// line and call stack, and the exit status is 1.

#include "automation/RegistryObjectCreator.h"
#include "basic/Disassembler.h"
#include "basic/Engine.h"
#include "basic/ScriptControl.h"
#include "basic/TerminalDialogs.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/TaskRecord.h"
#include "taskmodel/ZKTaskList.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: zkbasic [--disasm | --trace] [--task TASKFILE NAME] FILE [ARGS...]\n"
    "Runs a BASIC script on the terminal with the automation objects attached\n"
    "(CurrentTask., Zentrik., Action.) as a SCRIPT step has them.\n"
    "  --disasm             print the compiled program instead of running it\n"
    "  --trace              trace every statement on standard error\n"
    "  --task TASKFILE NAME CurrentTask. holds that task of the task file\n"
    "  ARGS                 the script's Command$\n"
    "  -h, --help           this text; --version the version\n";

// Prints the usage text on standard error and gives exit status 2. main also returns 2 for a
// script that cannot be opened and for a requested task that fails.
int usage() {
    std::cerr << kUsage;
    return 2;
}

// Reads the whole script into memory, compiles it as one module and prints the program's listing.
// Compile errors reach standard error through the callback and give status 1, and nothing runs.
int disassembleFile(const std::string& file, std::istream& in) {
    std::stringstream text;
    text << in.rdbuf();
    basic::Engine engine;
    engine.setErrorCallback([](const basic::ErrorReport& r) { std::cerr << r.format() << "\n"; });
    if (!engine.addModule(file, text.str()) || !engine.compile())
        return 1;
    std::cout << basic::disassemble(*engine.program());
    return 0;
}

// The three objects of a SCRIPT step, made from the registered automation library; the Task
// object holds the named task when one is given. False (and why) when they cannot be made.
bool attachAutomationObjects(basic::ScriptControl& control, zk::om::ObjectCreator& creator,
                             const std::string& taskFile, const std::string& taskName,
                             bool tellWhy) {
    struct Extension {
        const char* name;
        const char* classId;
    };
    static const Extension extensions[] = {
        {"CurrentTask.", "ZKOLE.Task"},
        {"Zentrik.", "ZKOLE.ZKSystem"},
        {"Action.", "ZKOLE.ZKAction"},
    };
    // Objects are made in table order. The first one that cannot be made ends the loop with false,
    // and the objects before it stay attached to the control.
    for (const Extension& e : extensions) {
        zk::om::Ref<zk::om::IDispatch> object;
        std::string error;
        if (!zk::om::succeeded(creator.create(e.classId, object, error))) {
            if (tellWhy)
                std::cerr << "zkbasic: " << e.name << " is not available: " << error << "\n";
            return false;
        }
        if (!taskName.empty() && std::string(e.name) == "CurrentTask.") {
            zk::ZKTaskList list(taskFile);
            // A task file that fails to load is treated the same as a task name that is not found.
            const zk::TaskPtr task = list.LoadFromFile().ok() ? list.taskNamed(taskName) : nullptr;
            if (!task) {
                std::cerr << "zkbasic: no task \"" << taskName << "\" in " << taskFile << "\n";
                return false;
            }
            int32_t dispid = 0;
            // The task reaches the object as text. Its TaskData property id is looked up first,
            // and the text is then assigned with a property put.
            std::vector<zk::om::Variant> args{zk::taskDataText(*task)};
            zk::om::ErrorInfo info;
            if (!zk::om::succeeded(object->GetIDsOfNames("TaskData", dispid)) ||
                !zk::om::succeeded(
                    object->Invoke(dispid, zk::om::kInvokePropertyPut, args, nullptr, &info))) {
                std::cerr << "zkbasic: the task could not be handed over: " << info.description
                          << "\n";
                return false;
            }
        }
        control.AddExtension(e.name, object);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool disasm = false, trace = false;
    std::string taskFile, taskName;
    int i = 1;
    // Options end at the first argument that does not start with '-', or at a lone '-', which is
    // taken as the file name.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (opt == "--version") {
            std::cout << "zkbasic " ZK_VERSION "\n";
            return 0;
        }
        if (opt == "--disasm")
            disasm = true;
        else if (opt == "--trace")
            trace = true;
        else if (opt == "--task" && i + 2 < argc) {
            taskFile = argv[++i];
            taskName = argv[++i];
        } else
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
    // Disassembly returns before the services and automation objects are built, so it never
    // touches the registry store or shared libraries.
    if (disasm)
        return disassembleFile(file, in);

    std::string command;
    // The remaining arguments are joined with single blanks and no quoting, so an argument that
    // contains a blank cannot be told apart afterwards.
    for (; i < argc; ++i)
        command += (command.empty() ? "" : " ") + std::string(argv[i]);

    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    zk::DlopenSharedLibraries libraries;
    zk::automation::RegistryObjectCreator objects(store, libraries);
    basic::TerminalDialogs dialogs(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
    zk::PosixProcessLauncher processes;

    basic::ScriptControl control;
    basic::RuntimeServices services;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.objects = &objects;
    services.commandLine = command;
    control.setServices(services);
    // A script that does not use the objects runs without them (the note on a terminal only);
    // a task asked for needs them.
    const bool tellWhy = !taskName.empty() || isatty(STDERR_FILENO) != 0;
    // Without a task, a failure to attach is ignored and the script runs without the objects.
    if (!attachAutomationObjects(control, objects, taskFile, taskName, tellWhy) &&
        !taskName.empty())
        return 2;
    control.onEngineReady = [trace](basic::Engine& engine) {
        if (trace)
            engine.vm()->setTrace(&std::cerr);
        engine.vm()->setOutput([](std::string_view s) { std::cout << s; });
    };
    control.OnErrorAlert = [&control](const std::string& text) {
        // Flushing first puts the script's printed output ahead of the error text when both
        // streams share a terminal.
        std::cout.flush();
        std::cerr << text << "\n";
        for (const auto& entry : control.lastErrorReport().callStack)
            std::cerr << "    in " << entry.procedure << " (" << entry.file << ":" << entry.line
                      << ")\n";
    };
    // RunFile starts the run and Wait blocks until it ends. The exit status is 0 only when the run
    // started and left no error text.
    bool started = control.RunFile(file);
    control.Wait();
    std::cout.flush();
    return started && control.ErrorText().empty() ? 0 : 1;
}
