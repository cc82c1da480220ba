#pragma once
// What tells apart top-level windows that share a title: their place, size and workspace, and
// which of them was in front last.

#include "platform/platform.h"

#include <xcb/xcb.h>

#include <vector>

namespace lumicue::platform::x11 {

// Place on the screen, size and workspace (_NET_WM_DESKTOP) of a client window; empty when
// the window is gone.
WindowDescription describeWindow(xcb_connection_t* connection, xcb_window_t root,
                                 xcb_window_t window);

// Client windows from the top of the stack down (_NET_CLIENT_LIST_STACKING), which is the
// order of last activation under managers that raise the window they activate; without a
// manager, the root's children from the top. Empty when the server cannot say.
std::vector<xcb_window_t> windowsTopFirst(xcb_connection_t* connection, xcb_window_t root);

} // namespace lumicue::platform::x11
