#pragma once
// The changes the main window makes to the task file: delete, copy,
// enable/disable and rename. Each takes the task-file lock (which reloads
// the list from the file), finds the task again by name, changes it, saves
// the whole file, raises "SettingsChange" for the launcher and gives the
// lock back. Nothing is changed when the lock cannot be taken.

#include <functional>
#include <string>

namespace zk {
class ZKPreferences;
class ZKTaskList;
} // namespace zk

namespace zk::settings {

enum class EditOutcome {
    Done,
    NotFound,     // the task is no longer in the file: nothing changed
    Locked,       // another program holds the task file: nothing changed
    SaveFailed,   // the file could not be written: nothing changed on disk
    EmptyName,    // a rename to an empty name (or one with line breaks)
    DuplicateName // a rename to the name of another task
};

// Text for the status bar, naming the task; empty for Done.
std::string describeOutcome(EditOutcome outcome, const std::string& taskName);

// name followed by " (1)", " (2)", … : the first that `taken` refuses.
std::string copyTaskName(const std::string& name,
                         const std::function<bool(const std::string&)>& taken);

EditOutcome deleteTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& name);
// The copy takes every field, the first free copy name and is inactive.
EditOutcome copyTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& name,
                     std::string* copyName = nullptr);
EditOutcome toggleTaskActive(ZKTaskList& list, ZKPreferences& prefs, const std::string& name,
                             bool* nowActive = nullptr);
// Two tasks of one name (compared without regard to case, as running marks
// are) could not be told apart by the launcher, so such a name is refused,
// as is an empty one.
EditOutcome renameTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& oldName,
                       const std::string& newName);
// The check renameTask makes, for the list as loaded.
EditOutcome checkNewName(const ZKTaskList& list, const std::string& oldName,
                         const std::string& newName);

} // namespace zk::settings
