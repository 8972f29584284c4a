#pragma once
// What went wrong with a task file, in words a user can act on.

#include <string>

namespace zk {

struct TaskFileError {
    std::string file;
    int line = 0; // 1-based; 0 when the fault is not on a line
    std::string message;

    // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
    std::string describe() const;
};

struct TaskFileLoad {
    enum class Outcome {
        Loaded,       // the file's tasks were appended
        CreatedEmpty, // the file did not exist and was created as an empty task file
        Unreadable,   // the file exists but cannot be read: nothing was added
        CannotCreate, // the file does not exist and cannot be created
        Malformed,    // a record is broken: nothing was added, the file is untouched
    };
    Outcome outcome = Outcome::Loaded;
    TaskFileError error; // set unless Loaded or CreatedEmpty

    bool ok() const { return outcome == Outcome::Loaded || outcome == Outcome::CreatedEmpty; }
};

} // namespace zk
