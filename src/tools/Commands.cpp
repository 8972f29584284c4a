#include "tools/Commands.h"

#include <array>

namespace zk::tools {

std::span<const Command> Commands() {
    static constexpr std::array commands = {
        Command{"check", "FILE", "check a task file; report the first bad line", RunCheck},
        Command{"list", "FILE", "list the tasks: name, hotkey, next time and date, frequency, status", RunList},
        Command{"next", "FILE NAME [--now \"M/D/YYYY H:M:S AM|PM\"] [--from set|launch]",
                "the launch that follows a task's current one", RunNext},
        Command{"reg", "query KEY | set KEY NAME dword|sz VALUE | delete KEY [NAME]",
                "look at and mend the registry store", RunReg},
        Command{"launch", "NAME", "have the launcher run a task now (starts the launcher)", RunLaunch},
        Command{"kill", "NAME", "have the launcher stop a running task", RunKill},
        Command{"play", "\"STEP LINE\" [\"STEP LINE\" ...]",
                "have the launcher run step lines as a task (starts the launcher)", RunPlay},
        Command{"processing", "on|off", "switch the launcher's automatic processing", RunProcessing},
        Command{"macro", "SERVICE TOPIC TEXT", "execute a macro on any service and topic", RunMacro},
    };
    return commands;
}

} // namespace zk::tools
