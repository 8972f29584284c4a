#include "tools/Commands.h"

#include <array>

namespace zk::tools {

std::span<const Command> commands() {
    static constexpr std::array commands = {
        Command{"check", "FILE", "check a task file; report the first bad line", runCheck},
        Command{"list", "FILE",
                "list the tasks: name, hotkey, next time and date, frequency, status", runList},
        Command{"next", "FILE NAME [--now \"M/D/YYYY H:M:S AM|PM\"] [--from set|launch]",
                "the launch that follows a task's current one", runNext},
    };
    return commands;
}

} // namespace zk::tools
