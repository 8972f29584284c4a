#include "settings/SettingsMacro.h"

namespace zk::settings {
namespace {

// The text from a 1-based position to the end; empty past the end.
std::string from(const std::string& text, std::size_t position) {
    return position - 1 < text.size() ? text.substr(position - 1) : std::string();
}

} // namespace

SettingsMacro parseSettingsMacro(const std::string& macro) {
    std::string first = macro.substr(0, macro.find('\n'));
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    auto has = [&](const char* keyword) { return first.find(keyword) != std::string::npos; };

    SettingsMacro reactions;
    if (has("TASKSTART: "))
        reactions.taskStart = from(first, 11);
    if (has("MESSAGE: "))
        reactions.message = from(first, 10);
    reactions.update = has("UPDATE");
    reactions.shutdown = has("SHUTDOWN");
    return reactions;
}

} // namespace zk::settings
