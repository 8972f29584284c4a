/*
 * Converts a whole field with std::from_chars. "", "-", "+5", " 5", "5x" and values outside int
 * all give nullopt.
 */
#include "taskmodel/Decimal.h"

#include <charconv>

namespace zk {

std::optional<int> parseDecimal(std::string_view text) {
    if (text.empty() || text == "-")
        return std::nullopt;
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace zk
