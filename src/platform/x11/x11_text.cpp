/*
 * Converts text between UTF-16 and the UTF-8 and Latin-1 encodings, and maps the program's virtual
 * keys to X keysyms and keycodes. The decoders never fail: bad input becomes U+FFFD. Only toLatin1
 * gives up, returning nothing when a character has no Latin-1 form. keysymsForVirtualKey builds on
 * keysymForVirtualKey to turn one key of the Ctrl+V chord into the keys that the window's paste
 * chord needs. keycodeForKeysym then looks up each keysym in a keyboard map that the caller has
 * fetched.
 */
#include "platform/x11/x11_text.h"

#include "platform/platform.h"

namespace lumicue::platform::x11 {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Writes one code point as 1 to 4 bytes, chosen by its size. U+00E9, for example, gives 0xC3 (lead
// bits with the top two bits) and then 0xA9 (continuation bits with the low six).
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    // Above the BMP, the value less 0x10000 is split into 10 high and 10 low bits. U+1F600, for
    // example, gives 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // One unit yields at most 3 bytes, and a pair yields 4 bytes from two units, so this reserve
    // always suffices.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        char32_t cp = c;
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The low half
            // is consumed as well.
            cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            cp = replacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::u16string fromUtf8(std::string_view bytes) {
    std::u16string out;
    // A sequence of n bytes yields at most n UTF-16 units (4 bytes give 2), so the input size is
    // enough.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte, which rules out overlong forms,
        // surrogates and values beyond U+10FFFF.
        std::size_t len = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp = 0;
        // Leads 0x80 to 0xC1 and 0xF5 to 0xFF leave len at 0. They each become one U+FFFD, and
        // reading resumes at the next byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            len = 2, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            len = 3, cp = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            len = 4, cp = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // A malformed sequence yields one U+FFFD for its longest valid start (as the WHATWG
        // decoder does); the byte that broke it is read afresh.
        std::size_t taken = 1;
        // The loop also stops at the end of the input, leaving taken short of len, so a truncated
        // sequence becomes a replacement too.
        for (; taken < len && i + taken < bytes.size(); ++taken) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF))
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Example: for E2 82 41, the loop accepts 82 and breaks on 41 with taken at 2. It emits
        // U+FFFD and resumes at 41, which then decodes as 'A'.
        appendUtf16(out, len != 0 && taken == len ? cp : replacement);
        i += taken;
    }
    return out;
}

std::u16string fromLatin1(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // Latin-1 bytes equal the first 256 code points, so each byte maps to one unit. The unsigned
    // cast keeps bytes above 0x7F from turning negative.
    for (char b : bytes)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

std::optional<std::string> toLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0xFF)
            return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case vk::Control:
        return 0xFFE3; // Control_L
    case vk::V:
        return 0x0076; // v: unshifted, so the chord is Ctrl+V and not Ctrl+Shift+V
    case vk::Tab:
        return 0xFF09; // Tab
    case vk::Return:
        return 0xFF0D; // Return
    default:
        return 0;
    }
}

// With ControlShiftV, the Control key presses Control_L and then Shift_L. With ShiftInsertPrimary,
// Control presses Shift_L and V presses Insert. Tab, Return and every key under ControlV keep
// their single keysym, and an unknown key gives an empty list.
std::vector<std::uint32_t> keysymsForVirtualKey(std::uint8_t virtualKey, PasteChord chord) {
    constexpr std::uint32_t shiftL = 0xFFE1, insert = 0xFF63;
    const std::uint32_t plain = keysymForVirtualKey(virtualKey);
    if (plain == 0)
        return {};
    switch (chord) {
    case PasteChord::ControlV:
        break;
    case PasteChord::ControlShiftV:
        if (virtualKey == vk::Control)
            return {plain, shiftL};
        break;
    case PasteChord::ShiftInsertPrimary:
        if (virtualKey == vk::Control)
            return {shiftL};
        if (virtualKey == vk::V)
            return {insert};
        break;
    }
    return {plain};
}

// The map is row-major: keycode minKeycode + row owns entries row*per through row*per+per-1.
// Example: with per 2 and minKeycode 8, a keysym at index 5 sits in row 2, column 1. Keycode 10 is
// then kept as shifted and returned only if no keycode has the keysym in column 0.
std::uint8_t keycodeForKeysym(const std::vector<std::uint32_t>& keysyms, int keysymsPerKeycode,
                              std::uint8_t minKeycode, std::uint32_t keysym) {
    if (keysym == 0 || keysymsPerKeycode <= 0)
        return 0;
    const std::size_t per = static_cast<std::size_t>(keysymsPerKeycode);
    std::uint8_t shifted = 0;
    for (std::size_t row = 0; row * per < keysyms.size(); ++row) {
        const unsigned code = minKeycode + row;
        // Keycodes are 8 bits wide, so rows past 255 cannot be named and the scan stops there.
        if (code > 255)
            break;
        for (std::size_t col = 0; col < per && row * per + col < keysyms.size(); ++col) {
            if (keysyms[row * per + col] != keysym)
                continue;
            if (col == 0)
                return static_cast<std::uint8_t>(code);
            // Keeps the lowest keycode whose match needs a modifier.
            if (shifted == 0)
                shifted = static_cast<std::uint8_t>(code);
        }
    }
    return shifted;
}

} // namespace lumicue::platform::x11
