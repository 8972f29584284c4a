#pragma once
// The Task object's interface ITask: its identifiers and its member table, which drives
// late binding and is the type information that scripts and object browsers read.

#include "platform/ObjectModel.h"

#include <cstdint>
#include <string_view>

namespace zk::automation {

// Dispatch ids of ITask.
namespace TaskDispid {
inline constexpr std::int32_t TaskName = 1;
inline constexpr std::int32_t LaunchDate = 2;
inline constexpr std::int32_t LaunchTime = 3;
inline constexpr std::int32_t Frequency = 4;
inline constexpr std::int32_t Interval = 5;
inline constexpr std::int32_t IntervalType = 6;
inline constexpr std::int32_t RunLate = 7;
inline constexpr std::int32_t ScheduleLate = 8;
inline constexpr std::int32_t Active = 9;
inline constexpr std::int32_t TaskTriggers = 10;
inline constexpr std::int32_t Hotkey = 11;
inline constexpr std::int32_t WindowName = 12;
inline constexpr std::int32_t TaskData = 13;
inline constexpr std::int32_t StepCount = 14;
inline constexpr std::int32_t GetTaskStep = 15;
inline constexpr std::int32_t GetStepCommand = 16;
inline constexpr std::int32_t GetStepParamCount = 17;
inline constexpr std::int32_t SetTaskStep = 18;
inline constexpr std::int32_t GetStepParameter = 19;
inline constexpr std::int32_t AppendTaskStep = 20;
inline constexpr std::int32_t InsertTaskStep = 21;
inline constexpr std::int32_t DeleteTaskStep = 22;
inline constexpr std::int32_t GetStepStatus = 23;
inline constexpr std::int32_t SetStepStatus = 24;
inline constexpr std::int32_t Details = 25;
inline constexpr std::int32_t FrequencyString = 26;
inline constexpr std::int32_t Events = 27;
inline constexpr std::int32_t SaveToFile = 28;
inline constexpr std::int32_t ClearSteps = 30;
inline constexpr std::int32_t LoadFromFile = 31;
} // namespace TaskDispid

// The texts are what the tables parse: the library's factories read the class table while it
// is being loaded, before other globals of it may have been set up.
inline constexpr std::string_view kIidTaskText = "{1136E491-2285-11D2-B65D-00A0C9B805AB}";
inline constexpr std::string_view kClsidTaskText = "{1136E492-2285-11D2-B65D-00A0C9B805AB}";
inline const om::Guid kIidTask = *om::Guid::parse(kIidTaskText);
inline const om::Guid kClsidTask = *om::Guid::parse(kClsidTaskText);

// ITask: each property has a get entry and, when writable, a put entry with the same id.
const om::InterfaceInfo& taskInterfaceInfo();

} // namespace zk::automation
