#include "ide/core/SyntaxCheck.h"

#include "basic/AutomationExtensions.h"
#include "basic/Engine.h"

namespace zk::ide {

std::optional<basic::ErrorReport> checkScript(const std::string& file, std::string_view source,
                                              const std::string& hiddenCode) {
    basic::Engine engine;
    // Only the names count here: the objects themselves are needed by a run alone.
    for (const basic::AutomationExtension& e : basic::automationExtensions())
        engine.addGlobal(e.name, basic::Value::nothing());
    if (!hiddenCode.empty() && !engine.addModule("(hidden code)", hiddenCode))
        return std::nullopt;
    if (engine.addModule(file, source) && engine.compile())
        return std::nullopt;
    const basic::ErrorReport& report = engine.lastError();
    if (report.file != file)
        return std::nullopt;
    return report;
}

} // namespace zk::ide
