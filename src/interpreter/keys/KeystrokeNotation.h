#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// The pieces of the keystroke notation that do not touch the keyboard.

// The virtual key of a special-key name written with its braces ("{TAB}", "{F5}"); names
// are matched exactly, case included.
std::optional<int> specialKeyCode(std::u32string_view braceName);

// The first brace form in keystrokes that is written like a key name ("{NOSUCHKEY}",
// "{F13 2}": two or more capital letters and digits, beginning with a letter) but names no
// special key, with its braces and without a repeat count; nullopt when there is none. Other
// brace forms ({ab 2}, {X}, {+}, {enter}) are text typed as it stands.
std::optional<std::string> firstUnknownKeyName(std::u32string_view keystrokes);

// A whole number in decimal, with an optional sign and nothing else; nullopt otherwise.
std::optional<int> toWholeNumber(std::string_view text);
std::optional<int> toWholeNumber(std::u32string_view text);

} // namespace zk
