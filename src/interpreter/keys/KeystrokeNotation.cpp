#include "interpreter/keys/KeystrokeNotation.h"

#include "platform/Keyboard.h"

#include <limits>
#include <utility>

namespace zk {

namespace {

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
    for (auto [name, code] : specialKeys) {
        if (name == braceName)
            return code;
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
        if (c > 0x7F)
            return std::nullopt;
        narrow += static_cast<char>(c);
    }
    return toWholeNumber(narrow);
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const auto lead = static_cast<unsigned char>(s[pos]);
        int extra = -1;
        if (lead < 0x80)
            extra = 0;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3;
        char32_t c = lead;
        bool ok = extra == 0;
        if (extra > 0 && pos + extra < s.size()) {
            c = lead & (0x3F >> extra);
            ok = true;
            for (int i = 1; ok && i <= extra; ++i) {
                const auto next = static_cast<unsigned char>(s[pos + i]);
                ok = (next & 0xC0) == 0x80;
                c = (c << 6) | (next & 0x3F);
            }
            static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
            ok = ok && c >= minimum[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        }
        if (ok) {
            out.push_back(c);
            pos += extra + 1;
        } else {
            out.push_back(lead);
            ++pos;
        }
    }
    return out;
}

} // namespace zk
