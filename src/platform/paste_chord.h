#pragma once
// How the window in front pastes. Terminals take Ctrl+V as a control character and paste with
// a chord of their own; xterm and urxvt paste PRIMARY. One table for X11 classes and Wayland
// app_ids, so both backends treat the same terminal alike.

#include <string_view>

namespace lumicue::platform {

enum class PasteChord { ControlV, ControlShiftV, ShiftInsertPrimary };

// By the class half of an X11 window's WM_CLASS.
PasteChord pasteChordForClass(std::string_view windowClass);

// How many clipboard reads one paste makes in a window of this X11 class. Chromium's browser
// process reads the clipboard the moment the chord arrives and the page reads it again when it
// pastes; only the second is the page taking the line (a frozen page makes the first alone).
int readsPerPasteForClass(std::string_view windowClass);
// By a Wayland toplevel's app_id.
PasteChord pasteChordForAppId(std::string_view appId);

} // namespace lumicue::platform
