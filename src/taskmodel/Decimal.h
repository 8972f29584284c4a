#pragma once
// The strict decimal conversion used for every number in task files and step
// lines: an optional minus sign and digits only, within 32 bits.

#include <optional>
#include <string_view>

namespace zk {

std::optional<int> parseDecimal(std::string_view text);

} // namespace zk
