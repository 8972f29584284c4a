#pragma once
// The Hotkey column's text for a task's hotkey ("%^k" → "Ctrl+Alt+K") under
// the desktop's current keyboard layout.

#include <functional>
#include <string>
#include <string_view>

namespace zk::settings {

// The layout's view of a character: the virtual key in the low byte and the
// shift state in the high byte, -1 when no key gives it (Keyboard::vkKeyScan).
using KeyScan = std::function<int(char32_t)>;

// Modifiers in the order "Shift+", "Ctrl+", "Alt+", then the key's name:
// letters and digits as themselves (upper case), function keys "F1"…"F24",
// the blank "Space", keys of the numeric pad "Num 0"…, any other key the
// character it gives. Empty when the key character needs a shift state on
// the layout or no key gives it. Without a layout (no display) the US layout
// stands in.
std::string hotkeyText(std::string_view hotkey, const KeyScan& scan);

} // namespace zk::settings
