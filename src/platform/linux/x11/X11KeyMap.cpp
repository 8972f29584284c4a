/*
 * Builds lookup tables for typing and grabbing keys from the server's XKB keyboard description and
 * its core modifier mapping: the keycode and real modifiers that type each character, the keycode
 * whose base level carries each keysym, and a two-way mapping between virtual keys and keycodes.
 * Each successful load rebuilds every table for the layout's current group, leaving out ignored
 * keycodes; a load that fails returns before anything is cleared, so earlier tables remain. The
 * lookups only read the tables and give 0, an empty optional or an empty mask when nothing
 * matches.
 */
#include "platform/linux/x11/X11KeyMap.h"

#include "platform/linux/x11/VirtualKeyTable.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <bit>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace zk {

namespace {

struct XkbDescDeleter {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, 0, True); }
};

// The group a key really uses when the layout's current group is group: keys with fewer
// groups wrap, clamp or redirect as their group info says.
int effectiveGroup(XkbDescPtr desc, KeyCode keycode, int group) {
    // Every caller in load skips keys with zero groups before calling, so -1 is not used there.
    const int count = XkbKeyNumGroups(desc, keycode);
    if (count == 0)
        return -1;
    if (group < count)
        return group;
    const unsigned char info = XkbKeyGroupInfo(desc, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
    // For a key with 2 groups and current group 2: redirect goes to its target group when that is
    // below 2 and to 0 otherwise, clamp gives 1, and wrap gives 2 % 2 = 0.
    case XkbRedirectIntoRange: {
        const int target = XkbOutOfRangeGroupNumber(info);
        return target < count ? target : 0;
    }
    case XkbClampIntoRange:
        return count - 1;
    default:
        return group % count;
    }
}

// The fewest real modifiers, all of them pressable, that select level on the key type; -1
// when there are none.
long modifiersForLevel(XkbKeyTypePtr type, int level, unsigned pressable) {
    // Level 0 is reached with no modifiers on any key type.
    if (level == 0)
        return 0;
    long best = -1;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (!entry.active || entry.level != level)
            continue;
        const unsigned mask = entry.mods.mask;
        if ((mask & ~pressable) != 0)
            continue;
        // Among entries for the level, the one with the fewest bits wins, and the first found wins
        // a tie.
        if (best < 0 || std::popcount(mask) < std::popcount(static_cast<unsigned>(best)))
            best = mask;
    }
    return best;
}

} // namespace

bool X11KeyMap::load(Display* display, const std::set<KeyCode>& ignored) {
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    // The XKB extension is required; without it nothing is loaded.
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return false;
    std::unique_ptr<XkbDescRec, XkbDescDeleter> desc(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
    if (!desc)
        return false;
    XkbStateRec state{};
    // Both the group used for every key below and the locked modifiers come from the core
    // keyboard's current state.
    XkbGetState(display, XkbUseCoreKbd, &state);
    const int group = state.group;
    lockedMods_ = state.locked_mods;

    XModifierKeymap* modmap = XGetModifierMapping(display);
    std::set<KeyCode> modifierKeycodes;
    for (auto& keys : modifierKeys_)
        keys.clear();
    modifierKey_.fill(0);
    numLockMask_ = 0;
    const KeyCode numLockKey = XKeysymToKeycode(display, XK_Num_Lock);
    // The core modifier map has 8 rows of max_keypermod slots, and a 0 slot is unused.
    for (int bit = 0; modmap && bit < 8; ++bit) {
        for (int i = 0; i < modmap->max_keypermod; ++i) {
            const KeyCode kc = modmap->modifiermap[bit * modmap->max_keypermod + i];
            if (kc == 0)
                continue;
            modifierKeycodes.insert(kc);
            modifierKeys_[bit].push_back(kc);
            if (modifierKey_[bit] == 0)
                modifierKey_[bit] = kc;
            // Every bit that carries the Num_Lock key goes into numLockMask_, for example 0x10
            // when Num_Lock is on Mod2.
            if (kc == numLockKey)
                numLockMask_ |= 1u << bit;
        }
    }
    if (modmap)
        XFreeModifiermap(modmap);
    pressable_ = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (modifierKey_[bit] != 0)
            pressable_ |= 1u << bit;
    }
    // Only modifiers that have a key count as pressable, and the lock keys never do, so no
    // character lookup relies on Caps Lock or Num Lock.
    pressable_ &= ~(LockMask | numLockMask_);

    characters_.clear();
    baseLevelKeys_.clear();
    empty_.clear();
    std::unordered_map<KeySym, KeyCode> otherGroupBaseKeys;
    std::unordered_map<char32_t, int> bestLevel;
    for (int kc = desc->min_key_code; kc <= desc->max_key_code; ++kc) {
        const auto keycode = static_cast<KeyCode>(kc);
        // Keycodes without symbols, other than modifier keys, are collected in empty_; this
        // happens before the ignored check, so an empty ignored keycode is still listed.
        if (XkbKeyNumGroups(desc.get(), keycode) == 0) {
            if (!modifierKeycodes.count(keycode))
                empty_.push_back(keycode);
            continue;
        }
        if (ignored.count(keycode))
            continue;
        const int g = effectiveGroup(desc.get(), keycode, group);
        // Base keysyms of the key's other groups are set aside and added only after the current
        // group's, so the current group wins.
        for (int other = 0; other < XkbKeyNumGroups(desc.get(), keycode); ++other) {
            if (other != g)
                otherGroupBaseKeys.try_emplace(XkbKeySymEntry(desc.get(), keycode, 0, other),
                                               keycode);
        }
        XkbKeyTypePtr type = XkbKeyKeyType(desc.get(), keycode, g);
        const int width = XkbKeyGroupWidth(desc.get(), keycode, g);
        // try_emplace keeps the lowest keycode for each keysym.
        baseLevelKeys_.try_emplace(XkbKeySymEntry(desc.get(), keycode, 0, g), keycode);
        for (int level = 0; level < width; ++level) {
            const KeySym ks = XkbKeySymEntry(desc.get(), keycode, level, g);
            // A keysym without a Unicode character gives 0 and is skipped.
            const char32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(ks));
            if (c == 0)
                continue;
            const long mods = modifiersForLevel(type, level, pressable_);
            if (mods < 0)
                continue;
            // The main keys come before the keypad ("+" is Shift and "=", as users expect),
            // lower levels before higher ones.
            const int rank = level + (IsKeypadKey(ks) ? 100 : 0);
            // For example, "+" on a main key at level 1 ranks 1, while the keypad "+" at level 0
            // ranks 100, so the main key wins; with equal ranks the lower keycode stays.
            auto known = bestLevel.find(c);
            if (known != bestLevel.end() && known->second <= rank)
                continue;
            bestLevel[c] = rank;
            characters_[c] = KeyPosition{keycode, static_cast<unsigned>(mods)};
        }
    }
    for (auto& [ks, kc] : otherGroupBaseKeys)
        baseLevelKeys_.try_emplace(ks, kc);

    // Each virtual key names the key whose base level has the virtual key's keysym, in the
    // current group first: so "VK_A" is the key labelled A wherever the layout puts it, and
    // a key of another script keeps the virtual key that its Latin group gives it.
    vkToKeycode_.fill(0);
    keycodeToVk_.fill(0);
    for (int vk = 1; vk < 256; ++vk)
        vkToKeycode_[vk] = keycodeForKeysym(keysymForVirtualKey(vk));
    for (int kc = desc->min_key_code; kc <= desc->max_key_code; ++kc) {
        const auto keycode = static_cast<KeyCode>(kc);
        const int groups = XkbKeyNumGroups(desc.get(), keycode);
        if (groups == 0 || ignored.count(keycode))
            continue;
        const int g = effectiveGroup(desc.get(), keycode, group);
        int vk = virtualKeyForKeysym(XkbKeySymEntry(desc.get(), keycode, 0, g));
        // A key keeps a virtual key only if that virtual key maps back to the same keycode; the
        // current group's base keysym is tried first, then each group from 0. A key whose
        // candidates all belong to other keycodes gets 0.
        for (int other = 0; (vk == 0 || vkToKeycode_[vk] != keycode) && other < groups; ++other)
            vk = virtualKeyForKeysym(XkbKeySymEntry(desc.get(), keycode, 0, other));
        if (vk != 0 && vkToKeycode_[vk] == keycode)
            keycodeToVk_[kc] = vk;
    }
    return true;
}

std::optional<KeyPosition> X11KeyMap::findCharacter(char32_t c) const {
    auto found = characters_.find(c);
    if (found == characters_.end())
        return std::nullopt;
    return found->second;
}

KeyCode X11KeyMap::keycodeForVirtualKey(int virtualKey) const {
    // Values outside 0 to 255 give 0 instead of indexing past the table.
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return vkToKeycode_[virtualKey];
}

KeyCode X11KeyMap::keycodeForKeysym(KeySym ks) const {
    if (ks == NoSymbol)
        return 0;
    auto found = baseLevelKeys_.find(ks);
    return found == baseLevelKeys_.end() ? 0 : found->second;
}

int X11KeyMap::virtualKeyForKeycode(KeyCode keycode) const {
    return keycodeToVk_[keycode];
}

unsigned X11KeyMap::modifierMaskOf(KeySym ks) const {
    const KeyCode kc = keycodeForKeysym(ks);
    unsigned mask = 0;
    // Returns every modifier bit that holds the key whose base level has ks, so a key on two
    // modifiers gives two bits; 0 when no key has ks.
    for (int bit = 0; kc != 0 && bit < 8; ++bit) {
        for (KeyCode k : modifierKeys_[bit]) {
            if (k == kc)
                mask |= 1u << bit;
        }
    }
    return mask;
}

std::vector<KeyCode> X11KeyMap::keycodesOfModifiers(unsigned mask) const {
    std::vector<KeyCode> out;
    for (int bit = 0; bit < 8; ++bit) {
        // Keys are appended from the lowest bit up, so a keycode on several selected modifiers
        // appears more than once.
        if (mask & (1u << bit))
            out.insert(out.end(), modifierKeys_[bit].begin(), modifierKeys_[bit].end());
    }
    return out;
}

} // namespace zk
