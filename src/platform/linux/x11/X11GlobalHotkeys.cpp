/*
 * Registers hotkeys as passive key grabs on the root window of its own X connection and turns
 * matching KeyPress events into callbacks by id. Each register or unregister call loads a fresh
 * X11KeyMap under the connection mutex to turn virtual keys or characters into keycodes and real
 * modifier masks, and the grabs map records each grab so it can be released with the same lock
 * variants. eventFd() exposes the connection's descriptor for polling, and processPendingEvents
 * drains every queued event under the lock and runs the callback after releasing it.
 */
#include "platform/linux/x11/X11GlobalHotkeys.h"

#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11KeyMap.h"
#include "unicode/Utf8.h"

#include <X11/keysym.h>
#include <map>
#include <vector>

namespace zk {

namespace {

// The last character of a hotkey text (UTF-8); 0 for an empty text.
char32_t lastCharacter(const std::string& text) {
    // lastCharacterStart gives the byte offset of the final character, so a multi-byte key
    // character decodes whole.
    return text.empty() ? 0 : unicode::decodeAt(text, unicode::lastCharacterStart(text)).character;
}

} // namespace

struct X11GlobalHotkeys::Impl {
    struct Grab {
        KeyCode keycode = 0;
        unsigned modifiers = 0; // real X modifiers, without the lock keys
    };

    X11Connection connection;
    std::map<int, Grab> grabs;
    PressedCallback callback;

    explicit Impl(const std::string& displayName) : connection(displayName) {}

    Display* dpy() const { return connection.display(); }

    // Gives two masks, or four when Num Lock sits on a modifier; with Num Lock on Mod2 the result
    // is 0, Lock, Mod2 and Mod2|Lock.
    std::vector<unsigned> lockVariants(const X11KeyMap& map) const {
        std::vector<unsigned> variants{0, LockMask};
        if (map.numLockMask() != 0) {
            variants.push_back(map.numLockMask());
            variants.push_back(map.numLockMask() | LockMask);
        }
        return variants;
    }

    // Alt and Win use whatever modifier bits this layout puts Alt_L and Super_L on, and fall back
    // to Mod1 and Mod4 when those keys are not modifiers.
    unsigned xModifiers(const X11KeyMap& map, unsigned modifiers) const {
        unsigned mask = 0;
        if (modifiers & HotkeyModifier::Shift)
            mask |= ShiftMask;
        if (modifiers & HotkeyModifier::Control)
            mask |= ControlMask;
        if (modifiers & HotkeyModifier::Alt)
            mask |= map.modifierMaskOf(XK_Alt_L) ? map.modifierMaskOf(XK_Alt_L) : Mod1Mask;
        if (modifiers & HotkeyModifier::Win)
            mask |= map.modifierMaskOf(XK_Super_L) ? map.modifierMaskOf(XK_Super_L) : Mod4Mask;
        return mask;
    }

    // Caller holds the mutex.
    bool grab(int id, KeyCode keycode, unsigned modifiers, const X11KeyMap& map) {
        // An existing grab under the same id is released first, even when the new grab then fails;
        // keycode 0 means the key is not on this layout.
        ungrab(id, map);
        if (keycode == 0)
            return false;
        // The same key and modifiers already registered under another id are refused, so each
        // combination belongs to at most one id.
        for (auto& [otherId, other] : grabs) {
            if (other.keycode == keycode && other.modifiers == modifiers)
                return false;
        }
        X11ErrorTrap trap(dpy());
        for (unsigned variant : lockVariants(map))
            XGrabKey(dpy(), keycode, modifiers | variant, connection.root(), False, GrabModeAsync,
                     GrabModeAsync);
        // Another client holding any variant makes the server report an error, which the sync
        // collects.
        if (trap.syncAndCheck()) {
            // Taken by another program: give back the variants that did succeed.
            for (unsigned variant : lockVariants(map))
                XUngrabKey(dpy(), keycode, modifiers | variant, connection.root());
            return false;
        }
        // The grab is recorded only after every variant has succeeded.
        grabs[id] = Grab{keycode, modifiers};
        return true;
    }

    bool ungrab(int id, const X11KeyMap& map) {
        auto found = grabs.find(id);
        if (found == grabs.end())
            return false;
        X11ErrorTrap trap(dpy());
        for (unsigned variant : lockVariants(map))
            XUngrabKey(dpy(), found->second.keycode, found->second.modifiers | variant,
                       connection.root());
        grabs.erase(found);
        return true;
    }
};

X11GlobalHotkeys::X11GlobalHotkeys(const std::string& displayName)
    : impl_(std::make_unique<Impl>(displayName)) {}

X11GlobalHotkeys::~X11GlobalHotkeys() {
    if (!impl_->connection.isOpen())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    X11KeyMap map;
    map.load(impl_->dpy(), {});
    // Each ungrab erases the entry it releases, so the loop ends once all grabs are gone.
    while (!impl_->grabs.empty())
        impl_->ungrab(impl_->grabs.begin()->first, map);
}

bool X11GlobalHotkeys::hasDisplay() const {
    return impl_->connection.isOpen();
}

bool X11GlobalHotkeys::registerHotkey(int id, unsigned modifiers, int virtualKey) {
    if (!impl_->connection.isOpen())
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    X11KeyMap map;
    if (!map.load(impl_->dpy(), {}))
        return false;
    // A virtual key with no keycode on this layout gives keycode 0, which grab refuses.
    return impl_->grab(id, map.keycodeForVirtualKey(virtualKey), impl_->xModifiers(map, modifiers),
                       map);
}

bool X11GlobalHotkeys::registerHotkeyText(int id, const std::string& hotkeyText) {
    if (!impl_->connection.isOpen())
        return false;
    unsigned modifiers = 0;
    // Every byte before the final character is a modifier sign; for example "%&a" grabs Control
    // and Shift with the key that types "a".
    for (std::size_t i = 0; i < unicode::lastCharacterStart(hotkeyText); ++i) {
        switch (hotkeyText[i]) {
        case '%':
            modifiers |= HotkeyModifier::Control;
            break;
        case '^':
            modifiers |= HotkeyModifier::Alt;
            break;
        case '&':
            modifiers |= HotkeyModifier::Shift;
            break;
        default:
            break; // other characters before the key mean nothing
        }
    }
    std::lock_guard lock(impl_->connection.mutex());
    X11KeyMap map;
    if (!map.load(impl_->dpy(), {}))
        return false;
    // The key is found by the character it types in the current group, not by a virtual key.
    auto position = map.findCharacter(lastCharacter(hotkeyText));
    if (!position)
        return false;
    // A character that needs a shift state on this layout keeps it as part of the hotkey.
    return impl_->grab(id, position->keycode,
                       impl_->xModifiers(map, modifiers) | position->modifiers, map);
}

bool X11GlobalHotkeys::unregisterHotkey(int id) {
    if (!impl_->connection.isOpen())
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    X11KeyMap map;
    map.load(impl_->dpy(), {});
    return impl_->ungrab(id, map);
}

void X11GlobalHotkeys::setPressedCallback(PressedCallback callback) {
    std::lock_guard lock(impl_->connection.mutex());
    // The callback is swapped under the lock because processPendingEvents copies it under the same
    // lock.
    impl_->callback = std::move(callback);
}

int X11GlobalHotkeys::eventFd() const {
    // -1 when no display was opened.
    return impl_->connection.isOpen() ? ConnectionNumber(impl_->dpy()) : -1;
}

void X11GlobalHotkeys::processPendingEvents() {
    if (!impl_->connection.isOpen())
        return;
    std::vector<int> pressed;
    PressedCallback callback;
    {
        std::lock_guard lock(impl_->connection.mutex());
        X11KeyMap map;
        bool mapLoaded = false;
        while (XPending(impl_->dpy()) > 0) {
            XEvent event;
            XNextEvent(impl_->dpy(), &event);
            if (event.type == MappingNotify) {
                // Keeps Xlib's own keyboard mapping current; the key map used for matching is
                // loaded afresh for each call anyway.
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            if (event.type != KeyPress)
                continue;
            if (!mapLoaded)
                mapLoaded = map.load(impl_->dpy(), {});
            // The low 8 bits of state are the Shift to Mod5 masks; Caps Lock and Num Lock are
            // removed. For example, Control with Num Lock on Mod2 gives 0x14, which becomes 0x04
            // and matches a Control grab.
            const unsigned state =
                event.xkey.state & 0xFF & ~(LockMask | (mapLoaded ? map.numLockMask() : 0u));
            for (auto& [id, grab] : impl_->grabs) {
                if (grab.keycode == event.xkey.keycode && grab.modifiers == state)
                    pressed.push_back(id);
            }
        }
        // Copying the callback lets it run after the lock is released while setPressedCallback
        // replaces the stored one.
        callback = impl_->callback;
    }
    // Outside the lock: the callback may register or unregister hotkeys.
    for (int id : pressed) {
        if (callback)
            callback(id);
    }
}

} // namespace zk
