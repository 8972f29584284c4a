/*
 * Tests ZKTaskList as an in-memory, doubly linked list of shared task objects. Adding links each
 * task after the current tail, sets its Owner and stamps its launch time from the list's clock.
 * Lookups go by name or position. Removal relinks the neighbours, AssignTask copies a task's
 * content but not its place in the chain, and a task held outside the list survives Clear.
 */
#include "taskmodel/ZKTaskList.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// Adds a task to the end of the list and names it.
TaskPtr add(ZKTaskList& list, const std::string& name) {
    TaskPtr task = list.AddTask();
    task->TaskName = name;
    return task;
}

TEST(ZKTaskList, AddLinksAndFinds) {
    // A fixed clock lets the new task's LaunchDateTime be compared exactly with now().
    FixedClock clock(encodeDateTime({2026, 1, 2, 3, 4, 5, 0}));
    ZKTaskList list(clock);
    const TaskPtr a = add(list, "A");
    const TaskPtr b = add(list, "B");
    const TaskPtr a2 = add(list, "A");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Head(), a);
    EXPECT_EQ(list.Tail(), a2);
    EXPECT_EQ(a->Next, b.get());
    EXPECT_EQ(b->Prev, a.get());
    EXPECT_EQ(a2->Owner, &list);
    EXPECT_EQ(a->LaunchDateTime, clock.now());
    // Name lookup is case-sensitive and, for repeated names, returns the first.
    EXPECT_EQ(list.IndexOfName("A"), 0); // the first of repeated names
    EXPECT_EQ(list.IndexOfName("a"), -1);
    EXPECT_EQ(list.taskNamed("B"), b);
    EXPECT_EQ(list.TaskAt(2), a2);
    // Positions outside 0..Count()-1, on either side, give nullptr.
    EXPECT_EQ(list.TaskAt(3), nullptr);
    EXPECT_EQ(list.TaskAt(-1), nullptr);
}

TEST(ZKTaskList, RemoveRepairsLinks) {
    ZKTaskList list;
    const TaskPtr a = add(list, "A");
    const TaskPtr b = add(list, "B");
    const TaskPtr c = add(list, "C");
    list.RemoveTask(*b);
    EXPECT_EQ(a->Next, c.get());
    EXPECT_EQ(c->Prev, a.get());
    EXPECT_EQ(list.TaskAt(1), c);
    list.RemoveTask(*a);
    list.RemoveTask(*c);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    // After the list is emptied, a new head has no stale Prev link.
    EXPECT_EQ(add(list, "D")->Prev, nullptr);
}

TEST(ZKTaskList, AssignKeepsTheTargetsPlace) {
    ZKTaskList list;
    const TaskPtr a = add(list, "A");
    const TaskPtr b = add(list, "B");
    const TaskPtr c = add(list, "C");
    a->Steps = {"PAUSE: 1 seconds"};
    a->StepsReadCount = 1;
    a->Hotkey = "%k";
    a->Running = true;
    // Everything is copied from a to b, Running and StepsReadCount included, while b keeps its own
    // Prev and Next and stays at index 1.
    AssignTask(*a, *b);
    EXPECT_EQ(b->TaskName, "A");
    EXPECT_EQ(b->Steps, a->Steps);
    EXPECT_EQ(b->StepsReadCount, 1);
    EXPECT_TRUE(b->Running);
    EXPECT_EQ(b->Prev, a.get());
    EXPECT_EQ(b->Next, c.get());
    EXPECT_EQ(list.TaskAt(1), b);
}

// Clear drops the list's tasks, but a held task keeps its data. Its Owner still points at the
// list, and its Next is reset to nullptr.
TEST(ZKTaskList, RunningTaskOutlivesClearAndReload) {
    ZKTaskList list;
    TaskPtr running = add(list, "Backup");
    running->Steps = {R"(COPY: "a","b")"};
    list.Clear();
    add(list, "Other");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(running->TaskName, "Backup");
    EXPECT_EQ(running->Steps.size(), 1u);
    EXPECT_EQ(running->Owner, &list); // follow-on tasks are still found by name
    EXPECT_EQ(running->Next, nullptr);
}

} // namespace
} // namespace zk
