#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// The pieces of the keystroke notation that do not touch the keyboard.

// The virtual key of a special-key name written with its braces ("{TAB}", "{F5}"); names
// are matched exactly, case included.
std::optional<int> specialKeyCode(std::u32string_view braceName);

// A whole number in decimal, with an optional sign and nothing else; nullopt otherwise.
std::optional<int> toWholeNumber(std::string_view text);
std::optional<int> toWholeNumber(std::u32string_view text);

// UTF-8 to characters; a byte that is not part of valid UTF-8 counts as a Latin-1 character,
// as older task files may hold such text.
std::u32string decodeUtf8(std::string_view utf8);

} // namespace zk
