#include "settings/HotkeyText.h"

#include "platform/Keyboard.h"
#include "taskmodel/Hotkey.h"

namespace zk::settings {
namespace {

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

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
    return utf8(c);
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
    std::string text;
    if (parts->shift)
        text += "Shift+";
    if (parts->ctrl)
        text += "Ctrl+";
    if (parts->alt)
        text += "Alt+";
    return text + keyName(scanned & 0xFF, parts->key);
}

} // namespace zk::settings
