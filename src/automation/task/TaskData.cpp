/*
 * Converts a TaskContent to and from its task data lines: single-line fields in a fixed order,
 * then three counted lists (step lines, switched-off step indexes, detail lines), then the closing
 * fields. writeTaskData and readTaskData must walk the fields in the same order, so a change to
 * one needs the same change to the other. The two late choices travel as one flags number that
 * lateFlagsOf builds and lateChoicesOf splits. Reading goes through a LineReader that hands out
 * the lines in turn, reads missing lines as empty and caps each list count at the lines left.
 */
#include "automation/task/TaskData.h"

#include "automation/AutomationObject.h"
#include "automation/task/TaskDateText.h"
#include "taskmodel/Decimal.h"

#include <algorithm>

namespace zk::automation {

// Each group has one bit per choice. For example, runLate 1 and scheduleLate 2 give 2 + 32 = 34,
// and runLate -1 leaves the run group without a bit.
std::int32_t lateFlagsOf(std::int32_t runLate, std::int32_t scheduleLate) {
    std::int32_t flags = 0;
    if (runLate >= 0 && runLate <= 2)
        flags += 1 << runLate;
    if (scheduleLate >= 0 && scheduleLate <= 2)
        flags += 8 << scheduleLate;
    return flags;
}

std::int32_t lateFlagsOf(const TaskContent& task) {
    // An unset group is passed as -1, which adds no bit, so it is written back exactly as it was
    // read.
    return lateFlagsOf(task.runLateUnset ? -1 : task.runLate,
                       task.scheduleLateUnset ? -1 : task.scheduleLate);
}

std::pair<std::int32_t, std::int32_t> lateChoicesOf(std::int32_t lateFlags) {
    // `lowest` is the group's choice-0 bit, 1 or 8. The choice-2 bit is tested first, then the
    // choice-1 bit, and otherwise the result is 0. For example, flags 34 give run 1 (34 & 2) and
    // schedule 2 (34 & 32), and flags 6 give run 2.
    auto choice = [&](std::int32_t lowest) {
        if (lateFlags & (lowest << 2))
            return 2;
        return (lateFlags & (lowest << 1)) ? 1 : 0;
    };
    return {choice(1), choice(8)};
}

std::vector<std::string> writeTaskData(const TaskContent& task, DateTime now) {
    std::vector<std::string> lines;
    auto number = [&](std::int32_t n) { lines.push_back(std::to_string(n)); };
    lines.push_back(task.name);
    const auto launch = launchMoment(task.launchDate, task.launchTime);
    // When the texts name no moment, `now` is written, so a round trip can change this line.
    lines.push_back(formatTaskFileDateTime(launch.value_or(now)));
    number(task.frequency);
    number(task.interval);
    number(task.intervalType);
    number(task.recordActive);
    lines.push_back(task.reserved);
    number(lateFlagsOf(task));
    lines.push_back(task.running);
    number(task.active);
    // The count comes before the entries; readTaskData reads it back with count().
    number(static_cast<std::int32_t>(task.steps.size()));
    for (const TTaskStep& step : task.steps)
        lines.push_back(step.joined());
    // A step's on/off status is not part of its step line; switched-off steps travel as a list of
    // 0-based indexes after the steps.
    std::vector<std::string> disabled;
    for (std::size_t i = 0; i < task.steps.size(); ++i)
        if (task.steps[i].status == 0)
            disabled.push_back(std::to_string(i));
    number(static_cast<std::int32_t>(disabled.size()));
    lines.insert(lines.end(), disabled.begin(), disabled.end());
    number(task.triggers);
    number(static_cast<std::int32_t>(task.details.size()));
    lines.insert(lines.end(), task.details.begin(), task.details.end());
    number(task.events);
    lines.push_back(task.hotkey);
    lines.push_back(task.windowName);
    return lines;
}

namespace {

class LineReader {
public:
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    // Past the end the lines read as empty.
    std::string text() { return pos_ < lines_.size() ? lines_[pos_++] : std::string(); }

    // A whole decimal number, leading blanks allowed; otherwise the default.
    std::int32_t number(std::int32_t fallback = 0) {
        // The line is taken even when it does not convert, so one bad number does not shift the
        // fields after it.
        const std::string owned = text();
        std::string_view line = owned;
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        return parseDecimal(line).value_or(fallback);
    }

    // A list count, bounded by the lines that are left: past the end every entry would be an
    // empty line, and a damaged count must not make the object fill memory with them.
    std::int32_t count() {
        const std::int32_t n = number();
        // For example, with 10 lines, pos_ 8 and a count of 1000, the result is 2. A negative
        // count is returned as it is, and the callers' loops then never run.
        const std::size_t left = lines_.size() - std::min(pos_, lines_.size());
        return static_cast<std::size_t>(std::max(n, 0)) > left ? static_cast<std::int32_t>(left)
                                                               : n;
    }

private:
    // Only a reference is held, so the reader must not outlive the vector it was given.
    const std::vector<std::string>& lines_;
    std::size_t pos_ = 0;
};

} // namespace

void readTaskData(const std::vector<std::string>& lines, TaskContent& task) {
    LineReader in(lines);
    task.name = in.text();
    const LaunchTexts launch = readLaunchLine(in.text());
    task.launchDate = launch.date;
    task.launchTime = launch.time;
    task.frequency = in.number();
    task.interval = in.number();
    task.intervalType = in.number();
    // This is the only field whose default is 1; the other numbers fall back to 0.
    task.recordActive = in.number(1);
    task.reserved = in.text();
    // A record may have no bit in a group, which the launcher treats differently from the
    // group's first choice; a round trip must not add one.
    const std::int32_t lateFlags = in.number();
    std::tie(task.runLate, task.scheduleLate) = lateChoicesOf(lateFlags);
    // 7 is the run group's bits (1 | 2 | 4) and 56 is the schedule group's (8 | 16 | 32).
    task.runLateUnset = (lateFlags & 7) == 0;
    task.scheduleLateUnset = (lateFlags & 56) == 0;
    task.running = in.text();
    task.active = in.number();

    // The lists are cleared only here. A throw from the launch line leaves the old steps and
    // details in place.
    task.steps.clear();
    const std::int32_t stepCount = in.count();
    for (std::int32_t i = 0; i < stepCount; ++i)
        task.steps.push_back(makeTaskStep(in.text()));
    const std::int32_t disabledCount = in.count();
    for (std::int32_t i = 0; i < disabledCount; ++i) {
        // The default is -1, so an entry that is not a number is skipped rather than switching off
        // step 0.
        const std::int32_t index = in.number(-1);
        if (index < 0)
            continue;
        // The throw leaves the steps already read in place, along with the indexes applied before
        // it.
        if (static_cast<std::size_t>(index) >= task.steps.size())
            throw AutomationError{om::kUnexpected,
                                  "The switched-off step " + std::to_string(index) +
                                      " does not exist: the task has " +
                                      std::to_string(task.steps.size()) + " steps"};
        task.steps[static_cast<std::size_t>(index)].status = 0;
    }
    task.triggers = in.number();
    task.details.clear();
    const std::int32_t detailCount = in.count();
    for (std::int32_t i = 0; i < detailCount; ++i)
        task.details.push_back(in.text());
    task.events = in.number();
    task.hotkey = in.text();
    task.windowName = in.text();
}

} // namespace zk::automation
