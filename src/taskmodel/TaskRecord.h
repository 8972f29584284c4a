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

void appendTaskRecord(const ZKTask& task, std::vector<std::string>& lines);

struct RecordError {
    std::size_t line = 0; // index into the lines given to readTaskRecord
    std::string expected;
};

// Fills task from the record that starts at lines[pos] and moves pos past it.
// On error the task is partly filled and must be dropped.
std::optional<RecordError> readTaskRecord(std::span<const std::string> lines, std::size_t& pos,
                                          ZKTask& task);

// Splits text at LF, dropping a CR before it; a final line end adds no line.
std::vector<std::string> splitLines(std::string_view text);
// Joins lines, each ended by CR LF.
std::string joinLines(std::span<const std::string> lines);

} // namespace zk
