#include "platform/hotkey_keys.h"

#include <array>
#include <utility>

namespace lumicue::platform {

namespace {

// Qt's numbers for the keys that are no characters (qnamespace.h).
enum QtKey : std::uint32_t {
    Escape = 0x01000000,
    Tab = 0x01000001,
    Backspace = 0x01000003,
    Return = 0x01000004,
    Enter = 0x01000005,
    Insert = 0x01000006,
    Delete = 0x01000007,
    Pause = 0x01000008,
    Print = 0x01000009,
    Home = 0x01000010,
    End = 0x01000011,
    Left = 0x01000012,
    Up = 0x01000013,
    Right = 0x01000014,
    Down = 0x01000015,
    PageUp = 0x01000016,
    PageDown = 0x01000017,
    F1 = 0x01000030,
    F35 = 0x01000052,
    VolumeDown = 0x01000070,
    VolumeMute = 0x01000071,
    VolumeUp = 0x01000072,
    MediaPlay = 0x01000080,
    MediaStop = 0x01000081,
    MediaPrevious = 0x01000082,
    MediaNext = 0x01000083,
    MediaPause = 0x01000085,
    MediaTogglePlayPause = 0x01000086,
};

struct KeyCodes {
    std::uint32_t qt;
    std::uint32_t keysym;
    std::uint8_t vk; // 0: none
};

constexpr std::array<KeyCodes, 26> kSpecialKeys = {{
    {Escape, 0xff1b, 0x1b},
    {Tab, 0xff09, 0x09},
    {Backspace, 0xff08, 0x08},
    {Return, 0xff0d, 0x0d},
    {Enter, 0xff8d, 0x0d},
    {Insert, 0xff63, 0x2d},
    {Delete, 0xffff, 0x2e},
    {Pause, 0xff13, 0x13},
    {Print, 0xff61, 0x2c},
    {Home, 0xff50, 0x24},
    {End, 0xff57, 0x23},
    {Left, 0xff51, 0x25},
    {Up, 0xff52, 0x26},
    {Right, 0xff53, 0x27},
    {Down, 0xff54, 0x28},
    {PageUp, 0xff55, 0x21},
    {PageDown, 0xff56, 0x22},
    {VolumeDown, 0x1008ff11, 0xae},
    {VolumeMute, 0x1008ff12, 0xad},
    {VolumeUp, 0x1008ff13, 0xaf},
    {MediaPlay, 0x1008ff14, 0xb3},
    {MediaStop, 0x1008ff15, 0xb2},
    {MediaPrevious, 0x1008ff16, 0xb1},
    {MediaNext, 0x1008ff17, 0xb0},
    {MediaPause, 0x1008ff31, 0xb3},
    {MediaTogglePlayPause, 0x1008ff14, 0xb3},
}};

const KeyCodes* special(std::uint32_t qtKey) {
    for (const KeyCodes& k : kSpecialKeys)
        if (k.qt == qtKey)
            return &k;
    return nullptr;
}

} // namespace

std::optional<std::uint32_t> x11KeysymForKey(std::uint32_t qtKey) {
    if (qtKey >= 'A' && qtKey <= 'Z')
        return qtKey - 'A' + 'a';
    if (qtKey >= 0x20 && qtKey <= 0x7e)
        return qtKey;
    // Latin-1 letters and signs: the keysym is the code point.
    if (qtKey >= 0xa0 && qtKey <= 0xff)
        return qtKey;
    if (qtKey >= F1 && qtKey <= F35)
        return 0xffbe + (qtKey - F1);
    if (const KeyCodes* k = special(qtKey))
        return k->keysym;
    return std::nullopt;
}

std::optional<std::uint8_t> windowsVirtualKeyForKey(std::uint32_t qtKey) {
    if ((qtKey >= 'A' && qtKey <= 'Z') || (qtKey >= '0' && qtKey <= '9'))
        return static_cast<std::uint8_t>(qtKey);
    if (qtKey == ' ')
        return 0x20;
    if (qtKey >= F1 && qtKey < F1 + 24)
        return static_cast<std::uint8_t>(0x70 + (qtKey - F1));
    if (const KeyCodes* k = special(qtKey); k && k->vk)
        return k->vk;
    return std::nullopt;
}

} // namespace lumicue::platform
