#include "platform/wayland/wayland_route.h"

#include <algorithm>

namespace lumicue::platform::wayland {

Route chooseRoute(const std::vector<std::string>& globals) {
    const auto has = [&](const char* name) {
        return std::find(globals.begin(), globals.end(), name) != globals.end();
    };
    // Without a seat nothing can be activated or typed, and without data-control the line
    // cannot be put on the clipboard while another window has the focus.
    if (!has("wl_seat") || !has("zwlr_data_control_manager_v1"))
        return {};
    Route route;
    if (has("zwlr_foreign_toplevel_manager_v1"))
        route.windows = WindowSource::ForeignToplevel;
    else if (has("org_kde_plasma_window_management"))
        route.windows = WindowSource::PlasmaWindows;
    if (has("zwp_virtual_keyboard_manager_v1"))
        route.keys = KeySource::VirtualKeyboard;
    else if (has("org_kde_kwin_fake_input"))
        route.keys = KeySource::FakeInput;
    if (!route.complete())
        return {};
    return route;
}

std::string routeName(const Route& route) {
    if (route.windows == WindowSource::ForeignToplevel && route.keys == KeySource::VirtualKeyboard)
        return "wlroots";
    if (route.windows == WindowSource::PlasmaWindows && route.keys == KeySource::FakeInput)
        return "KDE";
    if (route.complete())
        return route.windows == WindowSource::ForeignToplevel ? "wlroots+KDE" : "KDE+wlroots";
    return "none";
}

} // namespace lumicue::platform::wayland
