#pragma once

#include <cstdint>
#include <string_view>

namespace zk {

// Windows virtual-key codes used by the keystroke notation and by hotkeys.
namespace VirtualKey {
inline constexpr int Cancel = 3;
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18; // Alt
inline constexpr int Capital = 20;
inline constexpr int Escape = 27;
inline constexpr int Prior = 33;
inline constexpr int Next = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Snapshot = 44;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Help = 47;
inline constexpr int F1 = 112;
inline constexpr int F12 = 123;
inline constexpr int NumLock = 144;
inline constexpr int Scroll = 145;
} // namespace VirtualKey

// Shift states in the high byte of vkKeyScan's result.
namespace ShiftState {
inline constexpr int Shift = 1;
inline constexpr int Control = 2;
inline constexpr int Alt = 4;
} // namespace ShiftState

// Synthetic keyboard input into whichever window has the focus, and the layout's view of
// characters and keys. Without a desktop nothing is typed and nothing is found.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Brackets one run of typing: begin takes the current layout and group, end makes sure
    // every event has been delivered.
    virtual void beginTyping() = 0;
    // False when there is no desktop to type into: every key would go nowhere.
    virtual bool hasDisplay() const = 0;
    virtual void endTyping() = 0;
    // Makes the characters of text that the layout lacks ready to type ahead of the typing,
    // so that the typing itself runs at full speed.
    virtual void prepareCharacters(std::u32string_view text) = 0;

    // For character c under the current layout: the virtual key in the low byte and the
    // shift state (ShiftState bits) in the high byte; -1 when no key of the layout gives c.
    virtual int vkKeyScan(char32_t c) = 0;
    // Bit 0x8000 set while the key is down; bit 1 while a lock key (Caps, Num, Scroll Lock)
    // is switched on.
    virtual std::uint16_t keyState(int virtualKey) = 0;
    // True while any modifier key (Shift, Ctrl, Alt, AltGr, Super) is held down.
    virtual bool anyModifierHeld() = 0;

    virtual void keyDown(int virtualKey) = 0;
    virtual void keyUp(int virtualKey) = 0;
    // Types exactly c with no other modifiers than the layout needs for it, also when the
    // layout has no key for c. Returns false when c cannot be typed at all.
    virtual bool typeCharacter(char32_t c) = 0;
};

} // namespace zk
