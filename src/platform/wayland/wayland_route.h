#pragma once
// Which protocols the Wayland backend uses, chosen from the globals the compositor announces.

#include <string>
#include <vector>

namespace lumicue::platform::wayland {

// Where the window list and activation come from.
enum class WindowSource { None, ForeignToplevel, PlasmaWindows };
// Where the keys come from.
enum class KeySource { None, VirtualKeyboard, FakeInput };

struct Route {
    WindowSource windows = WindowSource::None;
    KeySource keys = KeySource::None;
    bool complete() const { return windows != WindowSource::None && keys != KeySource::None; }
    bool operator==(const Route&) const = default;
};

// The route for these interface names: wlroots' foreign-toplevel and virtual keyboard, else
// KDE's plasma windows and fake input, each only with a seat and data-control (the clipboard
// set while none of our windows has the focus). Incomplete when one part is missing.
Route chooseRoute(const std::vector<std::string>& globals);

// A short name for the status line: "wlroots", "KDE", or a mix of both.
std::string routeName(const Route& route);

} // namespace lumicue::platform::wayland
