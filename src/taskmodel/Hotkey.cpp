/*
 * Splits a hotkey text into its last UTF-8 character, which is the key, and the modifier marks
 * before it, then renders the parts as the task list's shortcut. The mark flags are ORed, so a
 * repeated mark is harmless and any other character before the key is ignored.
 */
#include "taskmodel/Hotkey.h"

#include "unicode/Utf8.h"

namespace zk {
namespace {

// Decodes the UTF-8 code point that ends text; 0 when it is malformed.
char32_t lastCodePoint(std::string_view text, std::size_t& start) {
    start = unicode::lastCharacterStart(text);
    const unicode::Decoded last = unicode::decodeAt(text, start);
    // A key is accepted only when it decodes validly and ends exactly at the text's end.
    return last.valid && start + last.length == text.size() ? last.character : 0;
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
    // For "%^k", the key is 'k' and the prefix "%^" sets ctrl and alt.
    for (char mark : hotkey.substr(0, keyStart)) {
        parts.ctrl |= mark == '%';
        parts.alt |= mark == '^';
        parts.shift |= mark == '&';
    }
    return parts;
}

std::string hotkeyModifierText(const HotkeyParts& parts) {
    std::string text;
    if (parts.shift)
        text += "Shift+";
    if (parts.ctrl)
        text += "Ctrl+";
    if (parts.alt)
        text += "Alt+";
    return text;
}

std::string hotkeyShortcutText(std::string_view hotkey) {
    const auto parts = decodeHotkey(hotkey);
    if (!parts)
        return {};
    std::string key;
    const char32_t c = parts->key;
    // Only lower-case letters are upper-cased. An upper-case key such as "K" falls through to the
    // empty result, because it needs Shift.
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
    // Modifiers are always shown as Shift, Ctrl, Alt, whatever order the marks had: "^%a" shows
    // "Ctrl+Alt+A".
    return hotkeyModifierText(*parts) + key;
}

} // namespace zk
