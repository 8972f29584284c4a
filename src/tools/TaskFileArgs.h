#pragma once
// Loading a task file named on the command line, for reading only: unlike
// the programs, zkctl never creates a missing file.

#include "taskmodel/ZKTaskList.h"

#include <iosfwd>

namespace zk::tools {

// Fills list from path; on failure writes "FILE:LINE: what was expected" to
// err and returns false.
bool loadTaskFileForReading(ZKTaskList& list, std::ostream& err);

} // namespace zk::tools
