#pragma once
// The run's side of SCRIPT steps: whether a finished run must write its scripts' changes back
// to the task file, and the write-back itself.

#include <string>

namespace zk {

class ZKTask;
class ZKTaskInterpreter;

// True when the task has SCRIPT steps and is not the unsaved task that single steps sent by
// other programs run under ("Task Interpreter").
bool NeedsScriptWriteBack(const ZKTask& task, const std::string& startName);

// Writes the run's working copy over the task of that name in the task file, under the
// task-file lock. The launch date and time stay as the file has them, and so does the active
// flag of a once-only task; a working copy without steps is never written.
void WriteScriptChanges(ZKTaskInterpreter& run, const std::string& startName);

} // namespace zk
