/*
 * Turns a ZKTaskList into ordered table rows. refresh matches tasks to existing rows by exact
 * name, fills their cells from makeTaskRow, the running set and hotkeyText, then re-sorts by the
 * remembered key. byName_ maps names to row positions, and reindex rebuilds it whenever rows move
 * or are renamed. RunningNames and taskNames compare names through foldCase.
 */
#include "settings/TaskRows.h"

#include <algorithm>
#include <numeric>

namespace zk::settings {
namespace {

RowIcon iconOf(const ZKTask& task) {
    const bool scheduled = task.hasTrigger(Trigger::Scheduled);
    const bool hotkey = task.hasTrigger(Trigger::Hotkey);
    return scheduled && hotkey ? RowIcon::ScheduledAndHotkey
           : scheduled         ? RowIcon::Scheduled
           : hotkey            ? RowIcon::Hotkey
                               : RowIcon::None;
}

double launchValue(const TaskViewRow& row) {
    // Rows without a task, or with no next time, all share the value 0.0 for the launch sort.
    if (!row.task || row.cells.nextTime == kNotApplicable)
        return 0.0;
    return row.task->LaunchDateTime.value;
}

} // namespace

std::string foldCase(std::string text) {
    // Only ASCII A to Z are lowered; the bytes of multi-byte UTF-8 characters pass unchanged, so
    // names differing only in the case of such letters stay distinct.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

RunningNames::RunningNames(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        folded_.insert(foldCase(name));
}

bool RunningNames::contains(const std::string& name) const {
    // An empty set answers false without folding the name.
    return !folded_.empty() && folded_.contains(foldCase(name));
}

int sortKeyOfColumn(int column) {
    static constexpr int keys[] = {ByName, ByHotkey, ByLaunch, ByLaunch, ByFrequency, ByStatus};
    // Columns 2 and 3 share ByLaunch; a column outside 0 to 5 sorts by name.
    return column >= 0 && column < 6 ? keys[column] : ByName;
}

void TaskRows::refresh(const ZKTaskList& list, const RunningNames& running, bool clearRows,
                       const KeyScan& scan) {
    if (clearRows) {
        rows_.clear();
        byName_.clear();
    }
    // Rows whose name is not in the list again keep their old cells, with a null task.
    for (TaskViewRow& row : rows_)
        row.task.reset();
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        TaskPtr task = list.TaskAt(i);
        if (!task)
            continue;
        int index = rowOfName(task->TaskName);
        if (index < 0) {
            index = size();
            TaskViewRow fresh;
            // A new row starts with every cell kNotApplicable; cells for triggers the task lacks
            // are never written and stay that way.
            fresh.cells = {task->TaskName, kNotApplicable, kNotApplicable,
                           kNotApplicable, kNotApplicable, kNotApplicable};
            rows_.push_back(std::move(fresh));
            // Entered at once, so a later task of the same name updates this row instead of adding
            // another.
            byName_[task->TaskName] = index;
        }
        TaskViewRow& row = rows_[static_cast<std::size_t>(index)];
        const TaskRow cells = makeTaskRow(*task, running.contains(task->TaskName));
        row.cells.name = task->TaskName;
        row.icon = iconOf(*task);
        if (task->hasTrigger(Trigger::Scheduled)) {
            row.cells.nextTime = cells.nextTime;
            row.cells.nextDate = cells.nextDate;
            row.cells.frequency = cells.frequency;
        }
        if (task->hasTrigger(Trigger::Hotkey))
            row.cells.hotkey = hotkeyText(task->Hotkey, scan);
        row.cells.status = cells.status;
        row.task = std::move(task);
    }
    // Re-sorts by the remembered key in the current direction, without flipping it.
    sort(sortKey_, false);
}

void TaskRows::sort(int key, bool flipAfter) {
    const bool down = descending_;
    // Descending just swaps the operands, and stable sorting keeps ties in their previous order.
    auto ordered = [down](const auto& a, const auto& b) { return down ? b < a : a < b; };
    auto before = [&](const TaskViewRow& a, const TaskViewRow& b) {
        switch (key) {
        case ByHotkey: {
            const bool aNone = a.cells.hotkey == kNotApplicable;
            const bool bNone = b.cells.hotkey == kNotApplicable;
            // Rows without a hotkey go last in either direction: a comes before b only when a has
            // a hotkey and b has none.
            if (aNone || bNone)
                return !aNone && bNone;
            return ordered(a.cells.hotkey, b.cells.hotkey);
        }
        case ByLaunch:
            return ordered(launchValue(a), launchValue(b));
        case ByStatus:
            return ordered(a.cells.status, b.cells.status);
        case ByFrequency:
            return ordered(a.cells.frequency, b.cells.frequency);
        default:
            return ordered(a.cells.name, b.cells.name);
        }
    };
    // Positions are sorted, then the rows moved once: rows are heavy to move.
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(rows_[a], rows_[b]); });
    std::vector<TaskViewRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t position : order)
        sorted.push_back(std::move(rows_[position]));
    rows_.swap(sorted);
    // Positions have changed, so byName_ must be rebuilt before rowOfName is used again.
    reindex();
    // A key outside ByName to ByFrequency is remembered as ByName, so the next refresh sorts by
    // name.
    sortKey_ = key >= ByName && key <= ByFrequency ? key : ByName;
    // The flip happens after sorting, so it sets the direction for the next call.
    if (flipAfter)
        descending_ = !descending_;
}

void TaskRows::reindex() {
    byName_.clear();
    byName_.reserve(rows_.size());
    // With duplicate names, the later row's position overwrites the earlier one.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        byName_[rows_[i].cells.name] = static_cast<int>(i);
}

int TaskRows::rowOfName(const std::string& name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? -1 : found->second;
}

void TaskRows::setName(int index, const std::string& name) {
    rows_[static_cast<std::size_t>(index)].cells.name = name;
    // Reindexing drops the old name's entry and maps the new name.
    reindex();
}

void TaskRows::setStatus(int index, const std::string& status) {
    // The name is unchanged, so byName_ needs no rebuild.
    rows_[static_cast<std::size_t>(index)].cells.status = status;
}

std::vector<std::string> TaskRows::taskNames() const {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(rows_.size());
    for (const TaskViewRow& row : rows_)
        keyed.emplace_back(foldCase(row.cells.name), row.cells.name);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // After a stable sort by folded name, unique keeps the first of any names that differ only in
    // case, in row order.
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& entry : keyed)
        names.push_back(std::move(entry.second));
    return names;
}

} // namespace zk::settings
