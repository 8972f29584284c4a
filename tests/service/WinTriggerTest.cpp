// System events reach the subscribed tasks: "Time Change" also disabled
// ones, every other event only enabled ones; each task once per event.
#include "QtTestEnvironment.h"
#include "service/TZKWinTrigger.h"
#include "taskmodel/ZKTaskList.h"

namespace zk {
namespace {

TEST(WinTrigger, EachEventLaunchesItsSubscribersAndTimeChangeAlsoDisabledOnes) {
    ZKTaskList list;
    auto add = [&](const std::string& name, std::int32_t events, bool active,
                   std::int32_t triggers = Trigger::WindowsEvents) {
        TaskPtr task = list.AddTask();
        task->TaskName = name;
        task->Events = events;
        task->Active = active;
        task->TaskTriggers = triggers;
    };
    add("Clock", Event::TimeChange, true);
    add("Clock off", Event::TimeChange, false);
    add("Memory off", Event::LowMemory, false);
    add("All", 0x3f, true, Trigger::WindowsEvents | Trigger::Hotkey);
    add("No event trigger", 0x3f, true, Trigger::Hotkey);
    add("Farewell", Event::EndSession, true);
    add("Farewell off", Event::EndSession, false);
    std::vector<std::string> launched;
    TZKWinTrigger trigger;
    trigger.setTaskList(&list);
    trigger.setLauncher(
        [&](const TaskPtr& task, const std::string&) { launched.push_back(task->TaskName); });

    struct Case {
        void (TZKWinTrigger::*operation)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&TZKWinTrigger::DoTimeChange, {"Clock", "Clock off", "All"}},
        {&TZKWinTrigger::DoMemChange, {"All"}},
        {&TZKWinTrigger::DoDevChange, {"All"}},
        {&TZKWinTrigger::DoDispChange, {"All"}},
        {&TZKWinTrigger::DoPalChange, {"All"}},
        {&TZKWinTrigger::DoSpoolChange, {"All"}},
    };
    // Processing off (inactive) does not stop event launches.
    for (const Case& c : cases) {
        launched.clear();
        (trigger.*c.operation)();
        EXPECT_EQ(launched, c.expected);
    }
    // The end of the session also says which tasks it launched, to wait for them.
    launched.clear();
    const std::vector<TaskPtr> ending = trigger.DoEndSession();
    EXPECT_EQ(launched, std::vector<std::string>{"Farewell"});
    ASSERT_EQ(ending.size(), 1u);
    EXPECT_EQ(ending[0]->TaskName, "Farewell");
}

} // namespace
} // namespace zk
