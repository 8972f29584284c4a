#include "settings/HotkeyText.h"

#include "platform/Keyboard.h"
#include "taskmodel/Hotkey.h"
#include "unicode/Utf8.h"

namespace zk::settings {
namespace {

// The name of the key that gives `c` unshifted.
std::string keyName(int virtualKey, char32_t c) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return std::string(1, static_cast<char>(virtualKey));
    if (virtualKey >= VirtualKey::F1 && virtualKey < VirtualKey::F1 + 24)
        return "F" + std::to_string(virtualKey - VirtualKey::F1 + 1);
    if (virtualKey == ' ')
        return "Space";
    constexpr int numPad0 = 0x60;
    if (virtualKey >= numPad0 && virtualKey <= numPad0 + 9)
        return "Num " + std::to_string(virtualKey - numPad0);
    // Punctuation and the letters some layouts add: the key is named by what it types.
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    std::string name;
    unicode::appendUtf8(name, c);
    return name;
}

} // namespace

std::string hotkeyText(std::string_view hotkey, const KeyScan& scan) {
    if (!scan)
        return hotkeyShortcutText(hotkey);
    const auto parts = decodeHotkey(hotkey);
    if (!parts)
        return {};
    const int scanned = scan(parts->key);
    if (scanned < 0 || (scanned >> 8) != 0)
        return {};
    return hotkeyModifierText(*parts) + keyName(scanned & 0xFF, parts->key);
}

} // namespace zk::settings
