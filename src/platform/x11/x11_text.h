#pragma once
// Text and key helpers of the X11 backend that need no X server.

#include "platform/paste_chord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumicue::platform::x11 {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
// UTF-8 to UTF-16; malformed sequences (overlong, truncated, surrogates, > U+10FFFF)
// become U+FFFD.
std::u16string fromUtf8(std::string_view bytes);
// ISO 8859-1 bytes (the ICCCM STRING encoding) to UTF-16.
std::u16string fromLatin1(std::string_view bytes);
// UTF-16 to ISO 8859-1; nothing when a character lies outside it (a STRING with '?' in place
// of every Japanese character would paste as garbage; the requester asks for UTF8_STRING).
std::optional<std::string> toLatin1(std::u16string_view text);

// The paste chords are shared with the Wayland backend.
using platform::PasteChord;
using platform::pasteChordForClass;

// The keysyms, in press order, that stand for one virtual key of the Ctrl+V chord when the
// window in front pastes with the given chord. TAB and Enter are the same for every window.
std::vector<std::uint32_t> keysymsForVirtualKey(std::uint8_t virtualKey, PasteChord chord);

// The keysym the program presses for a Windows virtual-key code; 0 for other codes.
std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey);

// Finds the keycode that produces the keysym in the server's keyboard map (keysymsPerKeycode
// entries per keycode, starting at minKeycode). A keycode with the keysym in its first, unshifted
// column wins over one that needs a modifier. 0 when the keysym is not mapped.
std::uint8_t keycodeForKeysym(const std::vector<std::uint32_t>& keysyms, int keysymsPerKeycode,
                              std::uint8_t minKeycode, std::uint32_t keysym);

} // namespace lumicue::platform::x11
