/*
 * Carries out the main window's task edits through underLock. underLock takes the file lock, finds
 * the task by name, runs a change function and saves only when that function returns Done. A
 * failed save clears and reloads the list so memory matches the unchanged file, while a good save
 * raises SettingsChange. Each public edit is a short lambda passed to underLock. checkNewName also
 * works on its own against the list as loaded.
 */
#include "settings/TaskEdits.h"

#include "common/ZKPreferences.h"
#include "settings/TaskRows.h"
#include "taskmodel/ZKTaskList.h"

namespace zk::settings {
namespace {

// Takes the lock, runs change on the task of that name in the reloaded list
// and saves; the lock is given back on every path.
template <typename Change>
EditOutcome underLock(ZKTaskList& list, ZKPreferences& prefs, const std::string& name,
                      Change change) {
    // A refused lock returns before anything is changed, so no unlock is owed.
    if (!list.LockTaskFile())
        return EditOutcome::Locked;
    EditOutcome outcome = EditOutcome::NotFound;
    if (const TaskPtr task = list.taskNamed(name)) {
        // The change reports its own outcome, and only Done leads to a save, so a refused rename
        // leaves the file untouched.
        outcome = change(task);
        if (outcome == EditOutcome::Done) {
            if (list.SaveToFile()) {
                // The file keeps its old content; the list goes back to it.
                list.Clear();
                list.LoadFromFile();
                outcome = EditOutcome::SaveFailed;
            } else {
                prefs.SetFlag(ZKFlag::SettingsChange, true);
            }
        }
    }
    list.UnlockTaskFile();
    return outcome;
}

// An empty name, one made only of spaces and tabs, and any name holding a carriage return or line
// feed all count as blank.
bool blank(const std::string& name) {
    return name.find_first_not_of(" \t") == std::string::npos ||
           name.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string describeOutcome(EditOutcome outcome, const std::string& taskName) {
    switch (outcome) {
    case EditOutcome::Done:
        return {};
    case EditOutcome::NotFound:
        return "The task \"" + taskName + "\" is no longer in the task file.";
    case EditOutcome::Locked:
        return "The task file is in use by another program; \"" + taskName + "\" was not changed.";
    case EditOutcome::SaveFailed:
        return "The task file could not be written; \"" + taskName + "\" was not changed.";
    case EditOutcome::EmptyName:
        return "A task needs a name.";
    case EditOutcome::DuplicateName:
        return "Another task is already named \"" + taskName + "\".";
    }
    // Reached only for a value outside EditOutcome's enumerators.
    return {};
}

std::string copyTaskName(const std::string& name,
                         const std::function<bool(const std::string&)>& taken) {
    // Numbers count up from 1 with no upper bound: for "Report" with "Report (1)" taken, the
    // result is "Report (2)"; copying "Report (1)" gives "Report (1) (1)".
    for (int number = 1;; ++number) {
        std::string candidate = name + " (" + std::to_string(number) + ")";
        if (!taken(candidate))
            return candidate;
    }
}

EditOutcome deleteTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& name) {
    return underLock(list, prefs, name, [&](const TaskPtr& task) {
        list.RemoveTask(*task);
        return EditOutcome::Done;
    });
}

EditOutcome copyTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& name,
                     std::string* copyName) {
    return underLock(list, prefs, name, [&](const TaskPtr& task) {
        const TaskPtr copy = list.AddTask();
        AssignTask(*task, *copy);
        // The name and Active are set after AssignTask, so they override whatever it copied.
        copy->TaskName = copyTaskName(task->TaskName, [&](const std::string& candidate) {
            return list.IndexOfName(candidate) >= 0;
        });
        copy->Active = false;
        if (copyName)
            *copyName = copy->TaskName;
        return EditOutcome::Done;
    });
}

EditOutcome toggleTaskActive(ZKTaskList& list, ZKPreferences& prefs, const std::string& name,
                             bool* nowActive) {
    return underLock(list, prefs, name, [&](const TaskPtr& task) {
        task->Active = !task->Active;
        if (nowActive)
            *nowActive = task->Active;
        return EditOutcome::Done;
    });
}

EditOutcome checkNewName(const ZKTaskList& list, const std::string& oldName,
                         const std::string& newName) {
    if (blank(newName))
        return EditOutcome::EmptyName;
    const std::string folded = foldCase(newName);
    for (int i = 0; i < list.Count(); ++i) {
        const TaskPtr task = list.TaskAt(i);
        // The task holding oldName is skipped, so changing only the case of a task's own name
        // passes, for example "backup" to "Backup".
        if (task && task->TaskName != oldName && foldCase(task->TaskName) == folded)
            return EditOutcome::DuplicateName;
    }
    return EditOutcome::Done;
}

EditOutcome renameTask(ZKTaskList& list, ZKPreferences& prefs, const std::string& oldName,
                       const std::string& newName) {
    return underLock(list, prefs, oldName, [&](const TaskPtr& task) {
        // The check runs against the list as reloaded under the lock, so a clashing name written
        // by another program after the window loaded is still caught.
        const EditOutcome check = checkNewName(list, oldName, newName);
        if (check == EditOutcome::Done)
            task->TaskName = newName;
        return check;
    });
}

} // namespace zk::settings
