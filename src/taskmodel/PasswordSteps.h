#pragma once
// The step lines that carry a password in the clear, and where it sits. The
// log masks these values; a task file that holds such a line is kept private.

#include <span>
#include <string_view>

namespace zk {

struct PasswordCarrier {
    std::string_view keyword;
    std::string_view valuesPrefix; // what comes before the values after the separator ("Login,")
    int passwordIndex;             // 1-based position of the password among the values
};

std::span<const PasswordCarrier> passwordCarriers();

// True when line is a step of a password carrier as the step reader takes it:
// the keyword, a colon, any one separator character, then the values.
bool StepCarriesPassword(std::string_view line);

} // namespace zk
