#pragma once
// One task as the lines of a task-file record. The task file is the magic
// line followed by one record per task; the same lines, joined, are the task
// data text that the script step and the Task object exchange.

#include "taskmodel/ZKTask.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk {

inline constexpr std::string_view kTaskFileMagic = "__ZKTLST__";

// How the launch date and time line is written. The task file has a fixed form of its own;
// the task data text that scripts see has the short date, a blank and the long time
// ("06/09/1998 3:05:07 PM"), the time left out at midnight.
enum class LaunchLineForm { TaskFile, TaskData };

void appendTaskRecord(const ZKTask& task, std::vector<std::string>& lines,
                      LaunchLineForm form = LaunchLineForm::TaskFile);

struct RecordError {
    std::size_t line = 0; // index into the lines given to readTaskRecord
    std::string expected;
};

// Fills task from the record that starts at lines[pos] and moves pos past it.
// On error the task is partly filled and must be dropped.
std::optional<RecordError> readTaskRecord(std::span<const std::string> lines, std::size_t& pos,
                                          ZKTask& task,
                                          LaunchLineForm form = LaunchLineForm::TaskFile);

// The task data text of a task: its record lines, each ended by CR LF.
std::string taskDataText(const ZKTask& task);
// Reads a task data text back into task: every field, the lists cleared and refilled, the
// Running line skipped and Running set (the task is running while its scripts change it).
// On error the task is left as it was.
std::optional<RecordError> readTaskDataText(std::string_view text, ZKTask& task);

// Splits text at LF, dropping a CR before it; a text whose first line ends
// with a lone CR is split at CR instead. A final line end adds no line.
std::vector<std::string> splitLines(std::string_view text);
// Joins lines, each ended by CR LF.
std::string joinLines(std::span<const std::string> lines);

} // namespace zk
