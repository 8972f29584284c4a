// BEGINLOOP and ENDLOOP: one loop register per run, so loops do not nest.
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "taskmodel/StepLine.h"

namespace zk {
namespace {

StepResult beginLoop(ZKTaskInterpreter& run, std::string) {
    run.LoopStart = run.StepIndex;
    run.WriteLog("Begin loop block at line " + std::to_string(run.StepIndex), kLogStepDetail);
    return StepResult::Succeeded;
}

StepResult endLoop(ZKTaskInterpreter& run, std::string parameters) {
    const auto count =
        readStepNumber(run, "ENDLOOP", "the number of passes", PopParameter(parameters));
    if (!count)
        return StepResult::Failed;
    run.LoopCount = *count;
    ++run.LoopPass;
    if (run.LoopStart == -1) {
        run.WriteLog("Illegal loop block", kLogFailure);
        return StepResult::Failed;
    }
    if (run.LoopPass < run.LoopCount)
        run.StepIndex = run.LoopStart; // the walk goes on after the BEGINLOOP
    else
        run.LoopPass = 0;
    return StepResult::Succeeded;
}

constexpr StepHandlerEntry kEntries[] = {{"BEGINLOOP", beginLoop}, {"ENDLOOP", endLoop}};

} // namespace

std::span<const StepHandlerEntry> loopHandlers() {
    return kEntries;
}

} // namespace zk
