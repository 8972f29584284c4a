/*
 * Tests a step line against the table of password carriers. The keyword is the text before the
 * first colon, one character after the colon is skipped, and the values must start with the
 * carrier's prefix.
 */
#include "taskmodel/PasswordSteps.h"

#include <array>

namespace zk {
namespace {

constexpr std::array<PasswordCarrier, 5> kCarriers{{
    {"FTPUPLOAD", "", 3},
    {"FTPDOWNLOAD", "", 3},
    {"FTPLOGIN", "", 3},
    {"POP", "", 3},
    {"OS", "Login,", 2},
}};

} // namespace

std::span<const PasswordCarrier> passwordCarriers() {
    return kCarriers;
}

bool StepCarriesPassword(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view keyword = line.substr(0, colon);
    // "OS: Login,…" matches, while "OS: Reboot" does not. The min keeps a colon at the very end
    // from indexing past the line.
    const std::string_view values = line.substr(std::min(line.size(), colon + 2));
    for (const PasswordCarrier& carrier : kCarriers)
        if (keyword == carrier.keyword && values.starts_with(carrier.valuesPrefix))
            return true;
    return false;
}

} // namespace zk
