#pragma once
// Keys of the user's keymap for the keys the program presses. KWin's fake input reads keycodes
// through the user's layout, so the keycode that gives 'v' must be looked up there (it is not
// the US one under Dvorak or AZERTY).

#include <cstdint>
#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace lumicue::platform::wayland {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const;
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// A keymap from its XKB text (as a compositor sends it); null when the text does not compile.
KeymapPtr keymapFromText(const std::string& text);
// A keymap from layout names ("us", "de", variant "dvorak"); null when unknown.
KeymapPtr keymapFromNames(const char* layout, const char* variant = nullptr);
// The keymap's XKB text, to upload to a virtual keyboard.
std::string keymapText(xkb_keymap* keymap);

// The xkb keycode (evdev code + 8) that gives the keysym in the given layout. A key that gives
// it without a modifier wins over one that needs Shift or AltGr; other layouts are searched
// when this one lacks the keysym. 0 when no key gives it.
std::uint32_t keycodeForKeysym(xkb_keymap* keymap, std::uint32_t layout, std::uint32_t keysym);

} // namespace lumicue::platform::wayland
