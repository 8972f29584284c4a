#pragma once
// A task's hotkey text: modifier marks ("%" Ctrl, "^" Alt, "&" Shift)
// followed by the key's character, the last character of the text.

#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct HotkeyParts {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    char32_t key = 0; // the key's character (a code point)
};

// nullopt for an empty text or one that is not valid UTF-8.
std::optional<HotkeyParts> decodeHotkey(std::string_view hotkey);

// The modifiers as the task list shows them before the key: "Shift+Ctrl+Alt+".
std::string hotkeyModifierText(const HotkeyParts& parts);

// The text the task list shows, "Shift+Ctrl+Alt+K": letters upper-cased,
// digits and unshifted punctuation as themselves, the blank as "Space". A key
// that needs Shift on the US layout, or one outside it, gives an empty text;
// the desktop's own layout is the keyboard port's business.
std::string hotkeyShortcutText(std::string_view hotkey);

} // namespace zk
