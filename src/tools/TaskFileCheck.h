#pragma once
// `zkctl check`: everything the programs would stumble over in a task file,
// each with the task's name and the file's line, found without running it.

#include <string>
#include <vector>

namespace zk::tools {

struct FileFinding {
    bool error = true; // false: a warning
    int line = 0;      // 1-based line of the file
    std::string task;  // empty for faults of the file as a whole
    std::string message;
};

struct TaskFileReport {
    bool loaded = false; // the records could be read; the counts below are valid
    int tasks = 0, active = 0, steps = 0;
    std::vector<FileFinding> findings;

    int errors() const;
    int warnings() const;
};

TaskFileReport checkTaskFile(const std::string& path);

} // namespace zk::tools
