#include "platform/paste_chord.h"

namespace lumicue::platform {
namespace {

struct Terminal {
    std::string_view x11Class; // empty: the terminal has no X11 window
    std::string_view appId;    // empty: the terminal has no native Wayland window
    PasteChord chord;
};

// Each checked against the terminal itself: xterm and urxvt paste PRIMARY on Shift+Insert
// and have no clipboard chord by default; the others paste CLIPBOARD on Ctrl+Shift+V.
constexpr Terminal terminals[] = {
    {"XTerm", "", PasteChord::ShiftInsertPrimary},
    {"UXTerm", "", PasteChord::ShiftInsertPrimary},
    {"URxvt", "", PasteChord::ShiftInsertPrimary},
    {"Gnome-terminal", "org.gnome.Terminal", PasteChord::ControlShiftV},
    {"", "org.gnome.Console", PasteChord::ControlShiftV},
    {"", "kgx", PasteChord::ControlShiftV},
    {"konsole", "org.kde.konsole", PasteChord::ControlShiftV},
    {"Xfce4-terminal", "xfce4-terminal", PasteChord::ControlShiftV},
    {"Alacritty", "Alacritty", PasteChord::ControlShiftV},
    {"kitty", "kitty", PasteChord::ControlShiftV},
    {"", "foot", PasteChord::ControlShiftV},
    {"", "footclient", PasteChord::ControlShiftV},
};

} // namespace

PasteChord pasteChordForClass(std::string_view windowClass) {
    for (const Terminal& t : terminals)
        if (!t.x11Class.empty() && t.x11Class == windowClass)
            return t.chord;
    return PasteChord::ControlV;
}

// Firefox ("firefox-esr", "firefox") is not here: its browser process reads nothing at the chord,
// so a frozen page makes no read until it thaws and pastes. It reads once per paste, twice when
// the page's paste handler reads the data; counting two would take a paste into a page without
// such a handler for unread.
int readsPerPasteForClass(std::string_view windowClass) {
    static constexpr std::string_view chromiumClasses[] = {
        "Chromium",      "chromium",      "Chromium-browser", "Google-chrome",  "google-chrome",
        "Brave-browser", "brave-browser", "Microsoft-edge",   "microsoft-edge", "Vivaldi-stable"};
    for (const std::string_view c : chromiumClasses)
        if (c == windowClass)
            return 2;
    return 1;
}

PasteChord pasteChordForAppId(std::string_view appId) {
    for (const Terminal& t : terminals)
        if (!t.appId.empty() && t.appId == appId)
            return t.chord;
    return PasteChord::ControlV;
}

} // namespace lumicue::platform
