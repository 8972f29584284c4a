/*
 * Parses step text through parseDecimal and hands back its result unchanged; when that result is
 * empty it first logs one failure line naming the keyword and the expected value.
 */
#include "interpreter/StepNumbers.h"

#include "interpreter/ZKTaskInterpreter.h"
#include "taskmodel/Decimal.h"

namespace zk {

std::optional<int> readStepNumber(ZKTaskInterpreter& run, const char* keyword, const char* what,
                                  const std::string& text) {
    const auto value = parseDecimal(text);
    if (!value)
        run.WriteLog(std::string("(!) ") + keyword + ": expected " + what +
                         " as a whole number, got \"" + text + "\"",
                     kLogFailure);
    return value;
}

} // namespace zk
