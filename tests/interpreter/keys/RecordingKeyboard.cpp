/*
 * Implements the recording keyboard over a small US layout. vkKeyScan turns a character into a key
 * code with modifier bits; keyDown adds what the window would show to shown; typeCharacter appends
 * characters outside the layout unchanged. Both directions share the shiftedDigits and punctuation
 * tables, so a key found for a character renders back as that character. Modifier state lives only
 * in held: keyDown sets it and keyUp clears it.
 */
#include "RecordingKeyboard.h"

#include <map>

namespace zk {

namespace {

// Indexed by digit: position n is the character Shift gives on digit n, for example '!' at 1.
const std::string shiftedDigits = ")!@#$%^&*(";

// Punctuation of the US layout: virtual key, unshifted and shifted character.
struct Punctuation {
    int vk;
    char plain;
    char shifted;
};
// Space has the same character both ways, so the plain entry matches first and space never reports
// Shift.
constexpr Punctuation punctuation[] = {
    {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
    {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0x20, ' ', ' '},
};

const std::map<int, std::string> specialNames = {
    {VirtualKey::Tab, "<TAB>"},    {VirtualKey::Return, "<ENTER>"}, {VirtualKey::Back, "<BS>"},
    {VirtualKey::Escape, "<ESC>"}, {VirtualKey::F12, "<F12>"},      {VirtualKey::Delete, "<DEL>"},
};

// Encodes up to three bytes. For example, U+00E9 gives 0xC3 0xA9 and U+20AC gives 0xE2 0x82 0xAC.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

// Lower-case letters map to their capital's code, and capitals also get 0x100, the bit that stands
// for Shift here; 'q' gives 0x51 and 'Q' gives 0x151.
int RecordingKeyboard::vkKeyScan(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c - U'a' + 'A');
    if (c >= U'A' && c <= U'Z')
        return 0x100 | static_cast<int>(c);
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c);
    // The c < 0x80 test keeps a wider character, which the cast would truncate, from matching a
    // shifted digit. '!' returns 0x100 | '1'.
    if (auto at = shiftedDigits.find(static_cast<char>(c)); c < 0x80 && at != std::string::npos)
        return 0x100 | static_cast<int>('0' + at);
    for (auto p : punctuation) {
        if (c == static_cast<char32_t>(p.plain))
            return p.vk;
        if (c == static_cast<char32_t>(p.shifted))
            return 0x100 | p.vk;
    }
    // The AltGr combination the header describes; any other character returns -1.
    if (c == U'€')
        return 0x600 | 'E';
    return -1;
}

void RecordingKeyboard::keyDown(int virtualKey) {
    events.push_back("down " + std::to_string(virtualKey));
    held.insert(virtualKey);
    // Modifiers alone show nothing; they only change how later keys render. With Control held, key
    // 65 adds "C-a".
    if (virtualKey == VirtualKey::Shift || virtualKey == VirtualKey::Control ||
        virtualKey == VirtualKey::Menu)
        return;
    const bool shift = held.count(VirtualKey::Shift) > 0;
    std::string prefix;
    if (held.count(VirtualKey::Control))
        prefix += "C-";
    if (held.count(VirtualKey::Menu))
        prefix += "A-";
    std::string text;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        text = static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    else if (virtualKey >= '0' && virtualKey <= '9')
        text = shift ? shiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    else if (auto name = specialNames.find(virtualKey); name != specialNames.end())
        text = name->second;
    // Runs after the other cases, so for a punctuation key code it sets the text from the table.
    for (auto p : punctuation) {
        if (p.vk == virtualKey)
            text = shift ? p.shifted : p.plain;
    }
    // A key with no text shows its number in angle brackets, for example "<112>".
    if (text.empty())
        text = "<" + std::to_string(virtualKey) + ">";
    shown += prefix + text;
}

void RecordingKeyboard::keyUp(int virtualKey) {
    events.push_back("up " + std::to_string(virtualKey));
    held.erase(virtualKey);
}

bool RecordingKeyboard::typeCharacter(char32_t c) {
    events.push_back("char " + utf8(c));
    shown += utf8(c);
    return true;
}

} // namespace zk
