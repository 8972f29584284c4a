#pragma once
// Which task file the administration program starts with: the one the
// preferences name, else the default file in the data folder, else the
// user's choice.

#include <string>

namespace zk::settings {

enum class TaskFileChoice {
    Preferred, // "TaskFile" names a task file: use it
    Default,   // the default file is a task file: store it as "TaskFile" and use it
    Ask,       // neither: the task file chooser decides
};

struct StartupTaskFile {
    TaskFileChoice choice = TaskFileChoice::Ask;
    std::string path;
};

// A preferred file that exists but is not a task file is passed over like a
// missing one, so that no other file is shown as an empty list and then
// overwritten by the first edit.
StartupTaskFile chooseStartupTaskFile(const std::string& preferred, const std::string& dataFolder);

inline constexpr const char* kDefaultTaskFileName = "TASKS.ZKD";

} // namespace zk::settings
