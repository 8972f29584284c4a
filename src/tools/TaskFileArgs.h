#pragma once
// Loading a task file named on the command line, for reading only: unlike
// the programs, zkctl never creates a missing file. Without a file on the
// command line the one the preference "TaskFile" names is used, as the
// launcher does.

#include "taskmodel/ZKTaskList.h"

#include <iosfwd>

namespace zk::tools {

// The preference "TaskFile" of the registry store, or the default task file
// in the data folder when it is not set.
std::string preferredTaskFile();
// The same for the log file ("LogFile").
std::string preferredLogFile();

// Fills list from path; on failure writes "FILE:LINE: what was expected" to
// err and returns false.
bool loadTaskFileForReading(ZKTaskList& list, std::ostream& err);

// Loads list and finds the task of that name in it; on failure says why on
// err (prefixed with command) and returns nullptr.
TaskPtr loadNamedTask(ZKTaskList& list, const std::string& name, const char* command,
                      std::ostream& err);

} // namespace zk::tools
