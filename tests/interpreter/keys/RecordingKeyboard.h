#pragma once

#include "platform/Keyboard.h"

#include <set>
#include <string>
#include <vector>

namespace zk {

// A keyboard port that renders what a US-layout window would show: letters and the shifted
// digit row follow Shift, keys pressed with Ctrl or Alt show as "C-x" and "A-x", special keys
// as "<TAB>". Every event is also kept in order. "€" sits on AltGr+E, as on many European
// layouts, and characters outside its small layout are typed directly.
class RecordingKeyboard : public Keyboard {
public:
    std::string shown;               // UTF-8
    std::vector<std::string> events; // "down 16", "up 65", "char é", "begin", "end"
    std::set<int> held;
    int modifierHeldPolls = 0; // anyModifierHeld answers true this many times

    bool display = true;

    bool hasDisplay() const override { return display; }
    void beginTyping() override { events.push_back("begin"); }
    void endTyping() override { events.push_back("end"); }
    void prepareCharacters(std::u32string_view) override {}
    int vkKeyScan(char32_t c) override;
    std::uint16_t keyState(int virtualKey) override { return held.count(virtualKey) ? 0x8000 : 0; }
    bool anyModifierHeld() override { return modifierHeldPolls-- > 0; }
    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    bool typeCharacter(char32_t c) override;
};

} // namespace zk
