/*
 * Tests TaskRows, the table model built from a task list. refresh turns each task into a row
 * holding text cells, an icon, a status and the task pointer, and it marks rows running by
 * matching a set of names. sort orders the rows by a key and a direction, and taskNames gives the
 * names in sorted order. The fixture uses a fixed clock at noon, so launch times and dates format
 * predictably.
 */
#include "settings/TaskRows.h"

#include <gtest/gtest.h>

namespace zk::settings {
namespace {

// Noon on 4 January 2027, the clock time and the base launch for every added task.
const DateTime kNoon = encodeDateTime({2027, 1, 4, 12, 0, 0, 0});

struct Fixture {
    FixedClock clock{kNoon};
    ZKTaskList list{clock};

    // DateTime values count days, so a dayOffset of 1 puts the launch at noon on 5 January.
    TaskPtr add(const std::string& name, std::int32_t triggers = 0, double dayOffset = 0) {
        TaskPtr task = list.AddTask();
        task->TaskName = name;
        task->TaskTriggers = triggers;
        task->LaunchDateTime = DateTime{kNoon.value + dayOffset};
        task->Active = true;
        return task;
    }
};

// Names in the rows' current order, used to check sorting.
std::vector<std::string> names(const TaskRows& rows) {
    std::vector<std::string> out;
    for (const TaskViewRow& row : rows.rows())
        out.push_back(row.cells.name);
    return out;
}

TEST(TaskRows, CellsIconsAndStatus) {
    Fixture f;
    f.add("Plain");
    TaskPtr both = f.add("Both", Trigger::Scheduled | Trigger::Hotkey);
    // % is Ctrl and ^ is Alt, hence "Ctrl+Alt+K".
    both->Hotkey = "%^k";
    f.add("Hotkey", Trigger::Hotkey)->Hotkey = "&%f";
    f.add("Held", Trigger::Scheduled)->Holding = true;
    f.add("Off")->Active = false;

    TaskRows rows;
    // The running name is given as "BOTH" but still marks the task "Both". The third argument
    // false means the old rows are not cleared first.
    rows.refresh(f.list, RunningNames({"BOTH"}), false, {});
    ASSERT_EQ(rows.size(), 5);
    const TaskViewRow& b = rows.at(rows.rowOfName("Both"));
    EXPECT_EQ(b.cells.hotkey, "Ctrl+Alt+K");
    // Only scheduled tasks show a next time and date. "Plain" has no trigger, so its cells hold
    // kNotApplicable.
    EXPECT_EQ(b.cells.nextTime, "12:00:00 PM");
    EXPECT_EQ(b.cells.nextDate, "01/04/2027");
    EXPECT_EQ(b.cells.status, "Running"); // marks compare without regard to case
    EXPECT_EQ(b.icon, RowIcon::ScheduledAndHotkey);
    EXPECT_EQ(b.task, both);
    const TaskViewRow& p = rows.at(rows.rowOfName("Plain"));
    EXPECT_EQ(p.icon, RowIcon::None);
    for (const std::string* cell :
         {&p.cells.hotkey, &p.cells.nextTime, &p.cells.nextDate, &p.cells.frequency})
        EXPECT_EQ(*cell, kNotApplicable);
    EXPECT_EQ(p.cells.status, "Active");
    EXPECT_EQ(rows.at(rows.rowOfName("Hotkey")).cells.hotkey, "Shift+Ctrl+F");
    EXPECT_EQ(rows.at(rows.rowOfName("Hotkey")).icon, RowIcon::Hotkey);
    // A held task shows "Holding" as its status but keeps its Scheduled icon.
    EXPECT_EQ(rows.at(rows.rowOfName("Held")).cells.status, "Holding");
    EXPECT_EQ(rows.at(rows.rowOfName("Held")).icon, RowIcon::Scheduled);
    EXPECT_EQ(rows.at(rows.rowOfName("Off")).cells.status, "Inactive");
}

TEST(TaskRows, RefreshWithoutClearingKeepsStaleCellsAndDetachedRows) {
    Fixture f;
    TaskPtr task = f.add("Backup", Trigger::Hotkey);
    task->Hotkey = "%b";
    f.add("Gone");
    TaskRows rows;
    rows.refresh(f.list, {}, false, {});

    // The hotkey trigger goes, another task disappears.
    f.list.Clear();
    f.add("Backup");
    rows.refresh(f.list, {}, false, {});
    ASSERT_EQ(rows.size(), 2);
    // Without clearing, the row keeps the cell text from the first refresh.
    EXPECT_EQ(rows.at(rows.rowOfName("Backup")).cells.hotkey, "Ctrl+B");
    // A row whose task has left the list stays, with a null task pointer.
    EXPECT_EQ(rows.at(rows.rowOfName("Gone")).task, nullptr);

    // With clearing, the rows are rebuilt from the list alone.
    rows.refresh(f.list, {}, true, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).cells.hotkey, kNotApplicable);
}

TEST(TaskRows, SortKeysAndTheFirstClickRule) {
    Fixture f;
    f.add("b", Trigger::Scheduled, 2);
    f.add("C", Trigger::Scheduled | Trigger::Hotkey, 1)->Hotkey = "%z";
    f.add("a", Trigger::Hotkey, 3)->Hotkey = "%a";
    TaskRows rows;
    rows.refresh(f.list, {}, false, {});
    // Starts by name, descending, byte by byte: lower case after upper case.
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "a", "C"}));
    EXPECT_TRUE(rows.descending());

    // A header click sorts in the current direction, then flips it.
    rows.sort(sortKeyOfColumn(0), true);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "a", "C"}));
    EXPECT_FALSE(rows.descending());
    rows.sort(sortKeyOfColumn(0), true);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"C", "a", "b"}));

    // By launch ("Next Time" and "Next Date"): a row without a schedule counts as 0.
    rows.sort(sortKeyOfColumn(2), false);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "C", "a"}));
    EXPECT_EQ(rows.sortKey(), ByLaunch);
    // The click sorts descending and flips to ascending, so the next call orders by offset: a (0),
    // C (1), b (2).
    rows.sort(sortKeyOfColumn(3), true);
    rows.sort(ByLaunch, false);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"a", "C", "b"}));

    // By hotkey: rows without one last in either direction.
    rows.sort(sortKeyOfColumn(1), true);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"a", "C", "b"}));
    rows.sort(ByHotkey, false);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"C", "a", "b"}));

    // A refresh keeps the sort key and direction.
    rows.refresh(f.list, {}, true, {});
    EXPECT_EQ(names(rows), (std::vector<std::string>{"C", "a", "b"}));
    // Column 0 sorts by name, column 1 by hotkey, columns 2 and 3 by launch, column 4 by frequency
    // and column 5 by status.
    EXPECT_EQ(sortKeyOfColumn(4), ByFrequency);
    EXPECT_EQ(sortKeyOfColumn(5), ByStatus);
}

TEST(TaskRows, TaskNamesSortedWithoutCaseAndUnique) {
    Fixture f;
    for (const char* name : {"beta", "Alpha", "alpha", "Gamma"})
        f.add(name);
    TaskRows rows;
    rows.refresh(f.list, {}, false, {});
    const auto list = rows.taskNames();
    // "Alpha" and "alpha" collapse to one entry. Which spelling survives is not pinned, so only
    // its folded case is checked.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(foldCase(list[0]), "alpha");
    EXPECT_EQ(list[1], "beta");
    EXPECT_EQ(list[2], "Gamma");
}

} // namespace
} // namespace zk::settings
