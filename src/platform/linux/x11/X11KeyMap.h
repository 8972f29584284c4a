#pragma once

// Internal to the X11 adapters (brings in Xlib and XKB).

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <array>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zk {

// Where a character lives on the keyboard: the key, and the real modifiers that select the
// key's level that gives the character (0 for the base level).
struct KeyPosition {
    KeyCode keycode = 0;
    unsigned modifiers = 0;
};

// A snapshot of the keyboard layout in its current group: which key and level gives which
// character, which key stands for which virtual key, and which keys are the modifiers.
class X11KeyMap {
public:
    // Reads the layout from the server; false without XKB. Keys in ignored (our own spare
    // keys, remapped for the moment) are left out of the character index.
    bool load(Display* display, const std::set<KeyCode>& ignored);

    std::optional<KeyPosition> findCharacter(char32_t c) const;
    // 0 when the layout has no key for the virtual key's keysym at a key's base level.
    KeyCode keycodeForVirtualKey(int virtualKey) const;
    KeyCode keycodeForKeysym(KeySym ks) const;
    // 0 when the key stands for no virtual key.
    int virtualKeyForKeycode(KeyCode keycode) const;

    // The modifier mask that keys with keysym ks set (Alt_L gives Mod1Mask, usually).
    unsigned modifierMaskOf(KeySym ks) const;
    // The keys that set any of the modifiers in mask.
    std::vector<KeyCode> keycodesOfModifiers(unsigned mask) const;
    // Modifiers that a momentary key press can produce (not Caps Lock or Num Lock).
    unsigned pressableModifiers() const { return pressable_; }
    KeyCode keycodeOfModifierBit(int bit) const { return modifierKey_[bit]; }
    unsigned numLockMask() const { return numLockMask_; }
    unsigned lockedModifiers() const { return lockedMods_; }

    // Keys with no symbols in any group that no modifier uses: free to remap.
    std::vector<KeyCode> emptyKeycodes() const { return empty_; }

private:
    std::unordered_map<char32_t, KeyPosition> characters_;
    std::unordered_map<KeySym, KeyCode> baseLevelKeys_;
    std::array<KeyCode, 256> vkToKeycode_{};
    std::array<int, 256> keycodeToVk_{};
    std::array<KeyCode, 8> modifierKey_{};
    std::array<std::vector<KeyCode>, 8> modifierKeys_;
    std::vector<KeyCode> empty_;
    unsigned pressable_ = 0;
    unsigned numLockMask_ = 0;
    unsigned lockedMods_ = 0;
};

} // namespace zk
