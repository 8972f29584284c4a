#include "tools/Commands.h"

#include <array>

namespace zk::tools {

std::span<const Command> Commands() {
    static constexpr std::array commands = {
        Command{"check", "FILE", "check a task file; report the first bad line", RunCheck},
        Command{"list", "FILE", "list the tasks: name, hotkey, next time and date, frequency, status", RunList},
        Command{"next", "FILE NAME [--now \"M/D/YYYY H:M:S AM|PM\"] [--from set|launch]",
                "the launch that follows a task's current one", RunNext},
    };
    return commands;
}

} // namespace zk::tools
