/*
 * Holds zkctl's table of subcommands, each made of a name, the arguments shown in help, a one-line
 * summary and the function that runs it. The table is a constexpr array of string views and plain
 * function pointers, built at compile time and handed out as a span over static storage, so the
 * span stays valid for the whole run of the program.
 */
#include "tools/Commands.h"

#include <array>

namespace zk::tools {

std::span<const Command> commands() {
    // The element type and count are deduced from the initialisers, so adding an entry needs no
    // size change; the entries stay in the order written here whenever the span is walked.
    static constexpr std::array commands = {
        Command{"check", "[FILE]",
                "check a task file: every step line against its command, the schedules, "
                "hotkeys and names; exit 1 on errors",
                runCheck},
        Command{"list", "[FILE]",
                "list the tasks: name, hotkey, next time and date, frequency, status", runList},
        Command{"next", "[FILE] NAME [--now \"M/D/YYYY H:M:S AM|PM\"] [--from set|launch]",
                "the launch that follows a task's current one", runNext},
        Command{"exec", "[FILE] NAME",
                "run a task in the foreground, without the launcher, with its log on the terminal; "
                "exit 0 ended, 1 failed, 2 stopped by a step",
                runExec},
        Command{"reg", "query KEY | set KEY NAME dword|sz VALUE | delete KEY [NAME]",
                "look at and mend the registry store", runReg},
        Command{"launch", "NAME", "have the launcher run a task now (starts the launcher)",
                runLaunch},
        Command{"kill", "NAME", "have the launcher stop a running task", runKill},
        Command{"reload", "", "have the launcher read its task file again", runReload},
        Command{"status", "",
                "the launcher: running, processing, task file, next due task, running tasks",
                runStatus},
        Command{"play", "\"STEP LINE\" [\"STEP LINE\" ...]",
                "have the launcher run step lines as a task (starts the launcher)", runPlay},
        Command{"processing", "on|off", "switch the launcher's automatic processing",
                runProcessing},
        Command{"macro", "SERVICE TOPIC TEXT", "execute a macro on any service and topic",
                runMacro},
        Command{"register", "[LIBRARY]",
                "register the automation library (default: libzkole.so of this build)",
                runRegister},
        Command{"unregister", "[LIBRARY]", "remove the automation library's registration",
                runUnregister},
    };
    // The static array converts to a span of const Command without copying, so callers cannot
    // change the table.
    return commands;
}

} // namespace zk::tools
