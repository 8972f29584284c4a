/*
 * Computes and prints the next launch of one repeating task in a task file without running it. The
 * arguments are up to two positionals followed by option/value pairs. The named task is loaded,
 * and AdvanceSchedule moves LaunchDateTime on that loaded copy, using either the system clock or a
 * fixed --now time. The new time is then printed. The exit code is 0 on success, 2 on bad usage,
 * and 1 when the file, the task or its schedule cannot give a next launch.
 */
#include "taskmodel/Schedule.h"
#include "tools/Commands.h"
#include "tools/TaskFileArgs.h"

#include <ostream>

namespace zk::tools {

int runNext(Args args, std::ostream& out, std::ostream& err) {
    constexpr const char* usage =
        "usage: zkctl next [FILE] NAME [--now \"M/D/YYYY H:M:S AM|PM\"] [--from set|launch]\n";
    // FILE and NAME come before the options; a lone NAME is a task of the preferred file.
    std::size_t positional = 0;
    // Counts the leading arguments that are not options: "FILE Backup --from launch" gives 2, and
    // "Backup --now" gives 1.
    while (positional < args.size() && !args[positional].starts_with("--"))
        ++positional;
    if (positional < 1 || positional > 2) {
        err << usage;
        return 2;
    }
    std::optional<DateTime> now;
    std::optional<bool> fromNow;
    // Options come in pairs, so a trailing option without its value, as in "Backup --now", fails
    // with the usage text. A repeated option overwrites the earlier one.
    for (std::size_t i = positional; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            err << usage;
            return 2;
        }
        const std::string& value = args[i + 1];
        if (args[i] == "--now") {
            DateTimeParseError why;
            now = parseTaskFileDateTime(value, &why);
            if (!now) {
                err << "zkctl next: --now: expected " << why.expected << "\n";
                return 2;
            }
        } else if (args[i] == "--from" && (value == "set" || value == "launch")) {
            fromNow = value == "launch";
        } else {
            err << usage;
            return 2;
        }
    }

    ZKTaskList list(positional == 2 ? args[0] : preferredTaskFile());
    const TaskPtr task = loadNamedTask(list, args[positional - 1], "next", err);
    if (!task)
        return 1;
    if (task->Frequency == 0) {
        err << "zkctl next: \"" << task->TaskName << "\" runs once; it has no launch after "
            << formatStandardDateTime(task->LaunchDateTime) << "\n";
        return 1;
    }
    // Without --from the task's own rescheduling choice decides.
    const bool relativeToLaunch =
        fromNow.value_or((task->LateFlags & LateFlag::RelativeToLaunchTime) != 0);
    // Both clocks are built so that clock can refer to either one. fixedClock holds a default
    // DateTime when --now is absent, and it is then never chosen.
    const SystemClock systemClock;
    const FixedClock fixedClock(now.value_or(DateTime{}));
    const Clock& clock = now ? static_cast<const Clock&>(fixedClock) : systemClock;

    switch (AdvanceSchedule(*task, relativeToLaunch, clock)) {
    case AdvanceResult::Advanced:
        out << formatStandardDateTime(task->LaunchDateTime) << "\n";
        return 0;
    case AdvanceResult::IntervalBelowOne:
        err << "zkctl next: \"" << task->TaskName << "\" has the interval " << task->Interval
            << "; it must be greater than zero\n";
        return 1;
    case AdvanceResult::UnknownIntervalType:
        err << "zkctl next: \"" << task->TaskName << "\" has the unknown interval type "
            << task->IntervalType << "\n";
        return 1;
    case AdvanceResult::OutOfRange:
        err << "zkctl next: the next launch of \"" << task->TaskName
            << "\" lies after the year 9999\n";
        return 1;
    }
    // Reached only for a result outside the cases listed above.
    return 1;
}

} // namespace zk::tools
