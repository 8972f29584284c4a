#pragma once

#include "platform/GlobalHotkeys.h"

#include <memory>
#include <string>

namespace zk {

// Hotkeys as passive key grabs on the root window, each grabbed four times: as given, and
// with Caps Lock, Num Lock and both switched on, so that a lock key never hides a hotkey.
// The connection is this object's own; its descriptor is eventFd().
class X11GlobalHotkeys : public GlobalHotkeys {
public:
    explicit X11GlobalHotkeys(const std::string& displayName = {});
    ~X11GlobalHotkeys() override;

    bool hasDisplay() const;

    bool registerHotkey(int id, unsigned modifiers, int virtualKey) override;
    bool registerHotkeyText(int id, const std::string& hotkeyText) override;
    bool unregisterHotkey(int id) override;
    void setPressedCallback(PressedCallback callback) override;
    int eventFd() const override;
    void processPendingEvents() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
