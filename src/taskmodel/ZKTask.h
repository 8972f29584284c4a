#pragma once
// One task: its name, step lines, schedule, triggers and late-handling
// choices. Tasks are shared (std::shared_ptr) between the list that holds
// them and the interpreters that run them, so a running task outlives a
// reload of its list.

#include "taskmodel/DateTime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class ZKTaskList;

// IntervalType codes: the unit between launches when Frequency is 1.
namespace IntervalType {
inline constexpr int Minutes = 0;
inline constexpr int Hours = 1;
inline constexpr int Days = 2;
inline constexpr int Weeks = 3;
inline constexpr int Weekdays = 4;
inline constexpr int WeekendDays = 5;
inline constexpr int BiWeeks = 6;
inline constexpr int Months = 7;
inline constexpr int Quarters = 8;
inline constexpr int Years = 9;
inline constexpr int Seconds = 10;
} // namespace IntervalType

// LateFlags bits: what to do with a late task, and how to reschedule it.
namespace LateFlag {
inline constexpr std::int32_t RunImmediately = 1;
inline constexpr std::int32_t DontRun = 2;
inline constexpr std::int32_t Prompt = 4;
inline constexpr std::int32_t RelativeToSetTime = 8;
inline constexpr std::int32_t RelativeToLaunchTime = 16;
inline constexpr std::int32_t Disable = 32;
} // namespace LateFlag

// TaskTriggers bits.
namespace Trigger {
inline constexpr std::int32_t Scheduled = 1;
inline constexpr std::int32_t WindowsEvents = 2;
inline constexpr std::int32_t WindowAppears = 4;
inline constexpr std::int32_t Hotkey = 8;
} // namespace Trigger

// Events bits, in the order the editors list them.
namespace Event {
inline constexpr std::int32_t TimeChange = 1;
inline constexpr std::int32_t LowMemory = 2;
inline constexpr std::int32_t DeviceChange = 4;
inline constexpr std::int32_t DisplayChange = 8;
inline constexpr std::int32_t PaletteChange = 16;
inline constexpr std::int32_t SpoolerChange = 32;
inline constexpr std::int32_t EndSession = 64;
} // namespace Event

class ZKTask {
public:
    // LaunchDateTime is "now" when the task is created.
    explicit ZKTask(DateTime now = {});
    ZKTask(const ZKTask&) = delete;
    ZKTask& operator=(const ZKTask&) = delete;

    std::string TaskName;
    DateTime LaunchDateTime;
    std::int32_t Frequency = 0;
    std::int32_t Interval = 0;
    std::int32_t IntervalType = 0;
    bool Active = false;
    std::int32_t Reserved = 0;
    std::int32_t LateFlags = 0;
    // Written by the interpreter's thread while the main thread reads it.
    std::atomic<bool> Running = false;
    bool Holding = false;
    std::int32_t TaskTriggers = 0;
    std::vector<std::string> Steps;
    std::vector<std::string> DisabledSteps;
    std::vector<std::string> Details;
    std::int32_t Events = 0;
    std::string Hotkey;
    std::string WindowName;

    // How many entries the task file declared for each list; the loader reads
    // that many, everything else uses the lists' own sizes.
    std::int32_t StepsReadCount = 0;
    std::int32_t DisabledStepsReadCount = 0;
    std::int32_t DetailsReadCount = 0;

    // The list that holds the task and its neighbours there. Owner stays set
    // after the list is cleared, so a running task can still find follow-on
    // tasks by name; Prev and Next are cleared with the list.
    ZKTaskList* Owner = nullptr;
    ZKTask* Prev = nullptr;
    ZKTask* Next = nullptr;

    bool hasTrigger(std::int32_t trigger) const { return (TaskTriggers & trigger) != 0; }
    // Step positions are stored as decimal text ("0", "3", …).
    bool isStepDisabled(std::size_t position) const;
};

using TaskPtr = std::shared_ptr<ZKTask>;

// Copies every data field of source into target; target keeps its place
// (Owner, Prev, Next).
void AssignTask(const ZKTask& source, ZKTask& target);

} // namespace zk
