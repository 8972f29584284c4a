#pragma once
// The rows of the administration program's task list, kept apart from any
// widget: refreshing them from the loaded task list, ordering them by a
// column, and the task names they show. A row stays bound to its task until
// the next refresh; a row whose task has disappeared is detached (no task)
// and keeps its old texts until a refresh that clears the rows.

#include "settings/HotkeyText.h"
#include "taskmodel/TaskRow.h"
#include "taskmodel/ZKTaskList.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk::settings {

// The row's small icon, from the task's scheduled and hotkey triggers.
enum class RowIcon { None, Scheduled, Hotkey, ScheduledAndHotkey };

struct TaskViewRow {
    TaskRow cells;
    RowIcon icon = RowIcon::None;
    TaskPtr task; // null for a detached row
};

// The names of the running tasks (the running marks), compared without
// regard to case as the registry compares value names.
class RunningNames {
public:
    RunningNames() = default;
    explicit RunningNames(const std::vector<std::string>& names);
    bool contains(const std::string& name) const;

private:
    std::unordered_set<std::string> folded_;
};

// Sort keys by column: 0 name, 1 hotkey, 2 next launch (time and date),
// 3 status, 4 frequency.
enum SortKey : int { ByName = 0, ByHotkey = 1, ByLaunch = 2, ByStatus = 3, ByFrequency = 4 };
int sortKeyOfColumn(int column);

class TaskRows {
public:
    // Brings the rows up to date with the list: every task gets the row that
    // shows its name (a new row of "N/A" cells when there is none), which
    // takes the task's values for its triggers; cells of a trigger the task
    // lacks keep their text. clearRows empties the rows first. The rows are
    // then ordered by the current sort key, without flipping the direction.
    void refresh(const ZKTaskList& list, const RunningNames& running, bool clearRows,
                 const KeyScan& scan);
    // Orders the rows by key in the current direction (texts byte by byte,
    // case-sensitive; rows of equal value keep their order); key becomes the
    // sort key, and flipAfter flips the direction afterwards. A row without a
    // hotkey sorts after those with one in either direction; a row without a
    // schedule or task counts as launching at time 0.
    void sort(int key, bool flipAfter);

    int sortKey() const { return sortKey_; }
    bool descending() const { return descending_; }
    const std::vector<TaskViewRow>& rows() const { return rows_; }
    int size() const { return static_cast<int>(rows_.size()); }
    const TaskViewRow& at(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    // The row showing this name exactly (the last one when several do), or -1.
    int rowOfName(const std::string& name) const;
    // Changes a row's texts in place (an edit the user made, a toggled state).
    void setName(int index, const std::string& name);
    void setStatus(int index, const std::string& status);

    // The captions of all rows sorted without regard to case, duplicates
    // (compared without regard to case) dropped.
    std::vector<std::string> taskNames() const;

private:
    void reindex();

    std::vector<TaskViewRow> rows_;
    std::unordered_map<std::string, int> byName_;
    int sortKey_ = ByName;
    bool descending_ = true;
};

// ASCII case folding, as the registry store compares names.
std::string foldCase(std::string text);

} // namespace zk::settings
