#pragma once

#include <functional>
#include <string>

namespace zk {

// Modifier bits of a hotkey, as the programs store them.
namespace HotkeyModifier {
inline constexpr unsigned Alt = 1;
inline constexpr unsigned Control = 2;
inline constexpr unsigned Shift = 4;
inline constexpr unsigned Win = 8;
} // namespace HotkeyModifier

// System-wide hotkeys, registered under identifiers of the caller's choosing. A press is
// delivered to the callback from processPendingEvents, on the thread that calls it: the
// owning program calls it from its main loop whenever eventFd() is readable.
class GlobalHotkeys {
public:
    using PressedCallback = std::function<void(int id)>;

    virtual ~GlobalHotkeys() = default;

    // Registers modifiers (HotkeyModifier bits) plus a virtual key. Refused (false) when the
    // combination is held by this or another program, or the key does not exist. An id that
    // is registered already gives up its old combination first, also when the new one is
    // refused.
    virtual bool registerHotkey(int id, unsigned modifiers, int virtualKey) = 0;
    // The same from a task's hotkey text: the marks "%" Ctrl, "^" Alt, "&" Shift, in any
    // order, followed by the key's character as the last character.
    virtual bool registerHotkeyText(int id, const std::string& hotkeyText) = 0;
    // False when id was not registered.
    virtual bool unregisterHotkey(int id) = 0;

    virtual void setPressedCallback(PressedCallback callback) = 0;
    // The descriptor to watch for readability; -1 without a desktop.
    virtual int eventFd() const = 0;
    // Handles every event that has arrived, calling the callback for each hotkey press.
    virtual void processPendingEvents() = 0;
};

} // namespace zk
