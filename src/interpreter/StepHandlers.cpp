/*
 * Builds the keyword-to-handler table once, on the first lookup, from the ten handler groups, then
 * answers each lookup against it.
 */
#include "interpreter/StepHandlers.h"

#include <unordered_map>

namespace zk {

StepHandler findStepHandler(std::string_view keyword) {
    static const auto table = [] {
        std::unordered_map<std::string_view, StepHandler> map;
        // emplace never overwrites, so if two groups register the same keyword, the group listed
        // earlier here keeps it.
        for (auto group : {loopHandlers(), localFileHandlers(), programHandlers(), systemHandlers(),
                           windowHandlers(), keyHandlers(), userHandlers(), ftpHandlers(),
                           mailHandlers(), scriptHandlers()})
            for (const StepHandlerEntry& entry : group)
                map.emplace(entry.keyword, entry.handler);
        return map;
    }();
    const auto it = table.find(keyword);
    return it == table.end() ? nullptr : it->second;
}

} // namespace zk
