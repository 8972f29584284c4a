/*
 * Parses the keystroke notation without touching the keyboard. A table maps braced special-key
 * names to virtual keys, a scan finds brace forms that look like key names but match no entry, and
 * a strict decimal parser reads pause values and repeat counts. The sender runs the scan before
 * typing, so an unknown name fails a step before any key goes out.
 */
#include "interpreter/keys/KeystrokeNotation.h"

#include "platform/Keyboard.h"

#include <limits>
#include <utility>

namespace zk {

namespace {

// F2 to F11 are counted up from F1, so F11 is 112 + 10 = 122 and F12 is 123; several names may
// share one key, as the three Backspace spellings do.
constexpr std::pair<std::u32string_view, int> specialKeys[] = {
    {U"{BACKSPACE}", VirtualKey::Back},
    {U"{BS}", VirtualKey::Back},
    {U"{BKSP}", VirtualKey::Back},
    {U"{BREAK}", VirtualKey::Cancel},
    {U"{CAPSLOCK}", VirtualKey::Capital},
    {U"{DELETE}", VirtualKey::Delete},
    {U"{DEL}", VirtualKey::Delete},
    {U"{DOWN}", VirtualKey::Down},
    {U"{END}", VirtualKey::End},
    {U"{ENTER}", VirtualKey::Return},
    {U"{ESC}", VirtualKey::Escape},
    {U"{HELP}", VirtualKey::Help},
    {U"{HOME}", VirtualKey::Home},
    {U"{INSERT}", VirtualKey::Insert},
    {U"{LEFT}", VirtualKey::Left},
    {U"{NUMLOCK}", VirtualKey::NumLock},
    {U"{PGDN}", VirtualKey::Next},
    {U"{PGUP}", VirtualKey::Prior},
    {U"{PRTSC}", VirtualKey::Snapshot},
    {U"{RIGHT}", VirtualKey::Right},
    {U"{SCROLLLOCK}", VirtualKey::Scroll},
    {U"{TAB}", VirtualKey::Tab},
    {U"{UP}", VirtualKey::Up},
    {U"{F1}", VirtualKey::F1},
    {U"{F2}", VirtualKey::F1 + 1},
    {U"{F3}", VirtualKey::F1 + 2},
    {U"{F4}", VirtualKey::F1 + 3},
    {U"{F5}", VirtualKey::F1 + 4},
    {U"{F6}", VirtualKey::F1 + 5},
    {U"{F7}", VirtualKey::F1 + 6},
    {U"{F8}", VirtualKey::F1 + 7},
    {U"{F9}", VirtualKey::F1 + 8},
    {U"{F10}", VirtualKey::F1 + 9},
    {U"{F11}", VirtualKey::F1 + 10},
    {U"{F12}", VirtualKey::F12},
};

} // namespace

std::optional<int> specialKeyCode(std::u32string_view braceName) {
    // A linear search with exact comparison: "{tab}" or "{Tab}" finds nothing.
    for (auto [name, code] : specialKeys) {
        if (name == braceName)
            return code;
    }
    return std::nullopt;
}

namespace {

bool looksLikeKeyName(std::u32string_view inner) {
    auto capital = [](char32_t c) { return c >= U'A' && c <= U'Z'; };
    auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    // A single capital, as in "{X}", is a character to type rather than a key name, hence at least
    // two characters.
    if (inner.size() < 2 || !capital(inner.front()))
        return false;
    for (char32_t c : inner)
        if (!capital(c) && !digit(c))
            return false;
    return true;
}

} // namespace

std::optional<std::string> firstUnknownKeyName(std::u32string_view keys) {
    // Brace forms are found as the walk finds them: each "{" up to the first "}" after it.
    for (std::size_t open = keys.find(U'{'); open != std::u32string_view::npos;) {
        const std::size_t close = keys.find(U'}', open);
        if (close == std::u32string_view::npos)
            break;
        std::u32string_view inner = keys.substr(open + 1, close - open - 1);
        // A repeat count is dropped before the check: in "{F13 2}" inner becomes "F13" and "{F13}"
        // is returned; with no blank, find gives npos and inner stays whole.
        inner = inner.substr(0, inner.find(U' '));
        const std::u32string name = U"{" + std::u32string(inner) + U"}";
        if (looksLikeKeyName(inner) && !specialKeyCode(name))
            return std::string(name.begin(), name.end()); // ASCII only, as checked
        // The next search starts after the closing brace, so a "{" inside a form is not scanned
        // again; an unclosed "{" ends the scan.
        open = keys.find(U'{', close + 1);
    }
    return std::nullopt;
}

std::optional<int> toWholeNumber(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // INT_MAX + 1 is let through so that "-2147483648" reaches the negation; "+2147483648"
        // passes here and is refused by the range check below.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> toWholeNumber(std::u32string_view text) {
    std::string narrow;
    for (char32_t c : text) {
        // Any non-ASCII character makes the text no number; the rest is narrowed one character per
        // byte.
        if (c > 0x7F)
            return std::nullopt;
        narrow += static_cast<char>(c);
    }
    return toWholeNumber(narrow);
}

} // namespace zk
