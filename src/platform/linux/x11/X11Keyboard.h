#pragma once

#include "platform/Keyboard.h"

#include <chrono>
#include <memory>
#include <string>

namespace zk {

// The keyboard port on an X server: XKB for the layout, XTest for the key events. A
// character that the layout lacks is typed through a spare key, remapped to it for the
// moment. Each remapping is followed by remapSettle, for clients to fetch it before the next
// change or key event reaches them; the spare keeps its mapping until the keyboard has been
// idle for restoreDelay and for twice as long as the typing ran (clients look a key up only
// when they get round to handling its event, so an early restore would turn the character
// into nothing), and is then given back. A spare is taken for another character once it has
// been unused for a second.
class X11Keyboard : public Keyboard {
public:
    // displayName empty: $DISPLAY.
    explicit X11Keyboard(const std::string& displayName = {},
                         std::chrono::milliseconds restoreDelay = std::chrono::seconds(10),
                         std::chrono::milliseconds remapSettle = std::chrono::milliseconds(60));
    ~X11Keyboard() override;

    bool hasDisplay() const override;

    void beginTyping() override;
    void endTyping() override;
    void prepareCharacters(std::u32string_view text) override;
    int vkKeyScan(char32_t c) override;
    std::uint16_t keyState(int virtualKey) override;
    bool anyModifierHeld() override;
    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    bool typeCharacter(char32_t c) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
