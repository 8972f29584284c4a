#include "taskmodel/Hotkey.h"

namespace zk {
namespace {

// Decodes the UTF-8 code point that ends text; 0 when it is malformed.
char32_t lastCodePoint(std::string_view text, std::size_t& start) {
    start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = text.size() - start;
    const std::size_t expected = lead < 0x80    ? 1
                                 : lead >= 0xF0 ? 4
                                 : lead >= 0xE0 ? 3
                                 : lead >= 0xC0 ? 2
                                                : 0;
    if (expected != length)
        return 0;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = start + 1; i < text.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return cp;
}

} // namespace

std::optional<HotkeyParts> decodeHotkey(std::string_view hotkey) {
    if (hotkey.empty())
        return std::nullopt;
    std::size_t keyStart = 0;
    HotkeyParts parts;
    parts.key = lastCodePoint(hotkey, keyStart);
    if (parts.key == 0)
        return std::nullopt;
    for (char mark : hotkey.substr(0, keyStart)) {
        parts.ctrl |= mark == '%';
        parts.alt |= mark == '^';
        parts.shift |= mark == '&';
    }
    return parts;
}

std::string hotkeyShortcutText(std::string_view hotkey) {
    const auto parts = decodeHotkey(hotkey);
    if (!parts)
        return {};
    std::string key;
    const char32_t c = parts->key;
    if (c >= 'a' && c <= 'z')
        key = static_cast<char>(c - 'a' + 'A');
    else if (c >= '0' && c <= '9')
        key = static_cast<char>(c);
    else if (c == ' ')
        key = "Space";
    else if (c < 0x80 &&
             std::string_view("`-=[]\\;',./").find(static_cast<char>(c)) != std::string_view::npos)
        key = static_cast<char>(c);
    else
        return {};
    std::string text;
    if (parts->shift)
        text += "Shift+";
    if (parts->ctrl)
        text += "Ctrl+";
    if (parts->alt)
        text += "Alt+";
    return text + key;
}

} // namespace zk
