#include "platform/linux/x11/X11Keyboard.h"

#include "platform/linux/x11/VirtualKeyTable.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11KeyMap.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>
#include <xkbcommon/xkbcommon.h>

namespace zk {

using Clock = std::chrono::steady_clock;

namespace {

// Outside a run of typing the layout is read again when the snapshot is older than this, so
// that a layout or group switched by the user is seen.
constexpr auto idleSnapshotLifetime = std::chrono::milliseconds(500);

// A spare is taken for another character once it has been unused this long. Shorter than
// the restore delay: a text with more distinct characters than there are spares would
// otherwise crawl.
constexpr std::chrono::milliseconds reuseDelay{1000};

} // namespace

struct X11Keyboard::Impl {
    struct Spare {
        KeyCode keycode = 0;
        KeySym keysym = NoSymbol;
        Clock::time_point lastUse{};
    };

    X11Connection connection;
    std::chrono::milliseconds restoreDelay;
    std::chrono::milliseconds remapSettle;
    X11KeyMap map;
    bool mapLoaded = false;
    Clock::time_point loadedAt{};
    int typingRuns = 0;
    bool sparesKnown = false;
    std::vector<Spare> spares;
    std::set<KeyCode> spareKeycodes;
    Clock::time_point lastActivity{};
    // The first key event since the spares were last given back: a long run of typing can
    // leave the receiving client that far behind.
    std::optional<Clock::time_point> runStart;
    std::condition_variable wake;
    bool stopping = false;
    std::thread restorer;

    Impl(const std::string& displayName, std::chrono::milliseconds delay,
         std::chrono::milliseconds settle)
        : connection(displayName), restoreDelay(delay), remapSettle(settle) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (connection.isOpen() &&
            !XTestQueryExtension(connection.display(), &event, &error, &major, &minor))
            return;
        if (connection.isOpen())
            restorer = std::thread([this] { restoreWhenIdle(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(connection.mutex());
            stopping = true;
        }
        wake.notify_all();
        if (restorer.joinable())
            restorer.join();
    }

    bool usable() const { return restorer.joinable(); }
    Display* dpy() const { return connection.display(); }

    // Caller holds the connection's mutex.
    const X11KeyMap& keymap() {
        const auto now = Clock::now();
        if (mapLoaded && (typingRuns > 0 || now - loadedAt < idleSnapshotLifetime))
            return map;
        if (!sparesKnown) {
            X11KeyMap first;
            if (first.load(dpy(), {})) {
                auto empty = first.emptyKeycodes();
                // Highest first: other tools that borrow keys tend to take the lowest.
                std::sort(empty.rbegin(), empty.rend());
                for (KeyCode kc : empty) {
                    spares.push_back(Spare{kc, NoSymbol, {}});
                    spareKeycodes.insert(kc);
                }
                sparesKnown = true;
            }
        }
        mapLoaded = map.load(dpy(), spareKeycodes);
        loadedAt = now;
        return map;
    }

    void sendKey(KeyCode keycode, bool down) {
        if (keycode == 0)
            return;
        XTestFakeKeyEvent(dpy(), keycode, down ? True : False, CurrentTime);
        lastActivity = Clock::now();
        if (!runStart)
            runStart = lastActivity;
    }

    // A key that gives ks: remaps a spare key to ks unless one already does. 0 when no spare
    // is left.
    KeyCode spareFor(KeySym ks) {
        auto now = Clock::now();
        for (Spare& spare : spares) {
            if (spare.keysym == ks) {
                spare.lastUse = now;
                return spare.keycode;
            }
        }
        if (spares.empty())
            return 0;
        auto chosen = std::find_if(spares.begin(), spares.end(),
                                   [](const Spare& s) { return s.keysym == NoSymbol; });
        if (chosen == spares.end()) {
            chosen = std::min_element(spares.begin(), spares.end(),
                                      [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
            // The key's last character may still be waiting in a client's queue.
            const auto due = chosen->lastUse + std::min(reuseDelay, restoreDelay);
            if (due > now)
                std::this_thread::sleep_until(due);
        }
        KeySym syms[2] = {ks, ks};
        XChangeKeyboardMapping(dpy(), chosen->keycode, 2, syms, 1);
        // Xlib clients drop a mapping change that reaches them while they are still fetching
        // the previous one, and then read the key as nothing: each change gets the time to be
        // fetched before the next change or the key's own event follows it.
        XSync(dpy(), False);
        std::this_thread::sleep_for(remapSettle);
        chosen->keysym = ks;
        chosen->lastUse = Clock::now();
        wake.notify_all();
        return chosen->keycode;
    }

    KeyCode keycodeForVirtualKey(int virtualKey) {
        KeyCode kc = keymap().keycodeForVirtualKey(virtualKey);
        if (kc != 0)
            return kc;
        const KeySym ks = keysymForVirtualKey(virtualKey);
        return ks == NoSymbol ? 0 : spareFor(ks);
    }

    void restoreWhenIdle() {
        std::unique_lock lock(connection.mutex());
        for (;;) {
            const bool mapped = std::any_of(spares.begin(), spares.end(),
                                            [](const Spare& s) { return s.keysym != NoSymbol; });
            if (!mapped) {
                if (stopping)
                    return;
                wake.wait(lock);
                continue;
            }
            // Idle for restoreDelay, and for twice as long as the typing ran: a client busy
            // with a long run of keys still has the last of them to read.
            const auto span = runStart ? lastActivity - *runStart : Clock::duration{};
            const auto due = lastActivity + std::max<Clock::duration>(restoreDelay, 2 * span);
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            KeySym none[2] = {NoSymbol, NoSymbol};
            for (Spare& spare : spares) {
                if (spare.keysym != NoSymbol) {
                    XChangeKeyboardMapping(dpy(), spare.keycode, 2, none, 1);
                    spare.keysym = NoSymbol;
                }
            }
            XFlush(dpy());
            runStart.reset();
        }
    }

    std::vector<KeyCode> keysDown() {
        char keys[32] = {};
        XQueryKeymap(dpy(), keys);
        std::vector<KeyCode> down;
        for (int kc = 0; kc < 256; ++kc) {
            if (keys[kc / 8] & (1 << (kc % 8)))
                down.push_back(static_cast<KeyCode>(kc));
        }
        return down;
    }
};

X11Keyboard::X11Keyboard(const std::string& displayName, std::chrono::milliseconds restoreDelay,
                         std::chrono::milliseconds remapSettle)
    : impl_(std::make_unique<Impl>(displayName, restoreDelay, remapSettle)) {}

X11Keyboard::~X11Keyboard() = default;

bool X11Keyboard::hasDisplay() const {
    return impl_->usable();
}

void X11Keyboard::beginTyping() {
    if (!impl_->usable())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    // Events on this connection are only the server's mapping notices; nobody reads them.
    while (XPending(impl_->dpy()) > 0) {
        XEvent event;
        XNextEvent(impl_->dpy(), &event);
    }
    if (impl_->typingRuns++ == 0)
        impl_->mapLoaded = false;
}

void X11Keyboard::endTyping() {
    if (!impl_->usable())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    XSync(impl_->dpy(), False);
    impl_->typingRuns = std::max(0, impl_->typingRuns - 1);
    impl_->lastActivity = Clock::now();
    impl_->wake.notify_all();
}

void X11Keyboard::prepareCharacters(std::u32string_view text) {
    if (!impl_->usable())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    std::set<xkb_keysym_t> wanted;
    for (char32_t c : text) {
        if (impl_->keymap().findCharacter(c))
            continue;
        const xkb_keysym_t ks = xkb_utf32_to_keysym(static_cast<uint32_t>(c));
        if (ks != XKB_KEY_NoSymbol)
            wanted.insert(ks);
        if (wanted.size() == impl_->spares.size())
            break; // the rest are remapped as they come
    }
    for (xkb_keysym_t ks : wanted)
        impl_->spareFor(ks);
}

int X11Keyboard::vkKeyScan(char32_t c) {
    if (!impl_->usable())
        return -1;
    std::lock_guard lock(impl_->connection.mutex());
    const X11KeyMap& map = impl_->keymap();
    auto position = map.findCharacter(c);
    if (!position)
        return -1;
    const int vk = map.virtualKeyForKeycode(position->keycode);
    if (vk == 0)
        return -1;
    const unsigned altMask = map.modifierMaskOf(XK_Alt_L);
    const unsigned levelThreeMask = map.modifierMaskOf(XK_ISO_Level3_Shift);
    int shiftState = 0;
    for (unsigned remaining = position->modifiers; remaining != 0;) {
        const unsigned bit = remaining & (~remaining + 1);
        remaining &= ~bit;
        if (bit == ShiftMask)
            shiftState |= ShiftState::Shift;
        else if (bit == ControlMask)
            shiftState |= ShiftState::Control;
        else if (bit == altMask)
            shiftState |= ShiftState::Alt;
        else if (bit == levelThreeMask)
            shiftState |= ShiftState::Control | ShiftState::Alt; // AltGr
        else
            return -1;
    }
    return vk | (shiftState << 8);
}

std::uint16_t X11Keyboard::keyState(int virtualKey) {
    if (!impl_->usable())
        return 0;
    std::lock_guard lock(impl_->connection.mutex());
    const X11KeyMap& map = impl_->keymap();
    std::vector<KeyCode> keys;
    switch (virtualKey) {
    case VirtualKey::Shift:
        keys = map.keycodesOfModifiers(ShiftMask);
        break;
    case VirtualKey::Control:
        keys = map.keycodesOfModifiers(ControlMask);
        break;
    case VirtualKey::Menu:
        keys = map.keycodesOfModifiers(map.modifierMaskOf(XK_Alt_L));
        break;
    default:
        if (KeyCode kc = map.keycodeForVirtualKey(virtualKey))
            keys.push_back(kc);
    }
    const auto down = impl_->keysDown();
    const bool isDown = std::any_of(keys.begin(), keys.end(), [&](KeyCode kc) {
        return std::find(down.begin(), down.end(), kc) != down.end();
    });
    unsigned lockMask = 0;
    if (virtualKey == VirtualKey::Capital)
        lockMask = LockMask;
    else if (virtualKey == VirtualKey::NumLock)
        lockMask = map.numLockMask();
    else if (virtualKey == VirtualKey::Scroll)
        lockMask = map.modifierMaskOf(XK_Scroll_Lock);
    bool toggled = false;
    if (lockMask != 0) {
        XkbStateRec state{};
        XkbGetState(impl_->dpy(), XkbUseCoreKbd, &state);
        toggled = (state.locked_mods & lockMask) != 0;
    }
    return static_cast<std::uint16_t>((isDown ? 0x8000 : 0) | (toggled ? 1 : 0));
}

bool X11Keyboard::anyModifierHeld() {
    if (!impl_->usable())
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    const X11KeyMap& map = impl_->keymap();
    const auto modifiers = map.keycodesOfModifiers(0xFF & ~(LockMask | map.numLockMask()));
    const auto down = impl_->keysDown();
    return std::any_of(down.begin(), down.end(), [&](KeyCode kc) {
        return std::find(modifiers.begin(), modifiers.end(), kc) != modifiers.end();
    });
}

void X11Keyboard::keyDown(int virtualKey) {
    if (!impl_->usable())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    impl_->sendKey(impl_->keycodeForVirtualKey(virtualKey), true);
}

void X11Keyboard::keyUp(int virtualKey) {
    if (!impl_->usable())
        return;
    std::lock_guard lock(impl_->connection.mutex());
    impl_->sendKey(impl_->keycodeForVirtualKey(virtualKey), false);
    XFlush(impl_->dpy());
}

bool X11Keyboard::typeCharacter(char32_t c) {
    if (!impl_->usable())
        return false;
    std::lock_guard lock(impl_->connection.mutex());
    const X11KeyMap& map = impl_->keymap();
    KeyCode key = 0;
    std::vector<KeyCode> modifiers;
    if (auto position = map.findCharacter(c)) {
        key = position->keycode;
        for (int bit = 0; bit < 8; ++bit) {
            if (position->modifiers & (1u << bit))
                modifiers.push_back(map.keycodeOfModifierBit(bit));
        }
    } else {
        const xkb_keysym_t ks = xkb_utf32_to_keysym(static_cast<uint32_t>(c));
        if (ks == XKB_KEY_NoSymbol)
            return false;
        key = impl_->spareFor(ks);
    }
    if (key == 0)
        return false;
    for (KeyCode modifier : modifiers)
        impl_->sendKey(modifier, true);
    impl_->sendKey(key, true);
    impl_->sendKey(key, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        impl_->sendKey(*it, false);
    XFlush(impl_->dpy());
    return true;
}

} // namespace zk
