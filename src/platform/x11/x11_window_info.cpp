/*
 * Reads a window's size, screen position, workspace and the stacking order from the X server
 * through blocking xcb round trips. Each request is followed at once by its reply, and Reply owns
 * every reply and frees it with std::free. describeWindow and windowsTopFirst both read 32-bit
 * properties through cardinals, after atomNamed has turned the property name into an atom.
 */
#include "platform/x11/x11_window_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lumicue::platform::x11 {
namespace {

// xcb hands out replies as malloc'd memory, so free is the matching release.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // only_if_exists is set, so a name the server never interned comes back as XCB_ATOM_NONE
    // instead of being created. A failed request also yields NONE.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A 32-bit property as a list of values; empty when the window lacks it.
std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type) {
    if (property == XCB_ATOM_NONE)
        return {};
    // Asks for up to UINT16_MAX 32-bit units from offset 0 without deleting the property.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, UINT16_MAX),
        nullptr));
    // A missing reply, or the wrong type or format, means the data is not a list of 32-bit values,
    // so it counts as absent.
    if (!r || r->format != 32 || r->type != type)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is given in bytes, and dividing by 4 gives the number of items.
    return {data, data + xcb_get_property_value_length(r.get()) / 4};
}

} // namespace

WindowDescription describeWindow(xcb_connection_t* connection, xcb_window_t root,
                                 xcb_window_t window) {
    WindowDescription description;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // Without geometry the window is taken as gone, and every field keeps its default.
    if (!geometry)
        return description;
    description.width = geometry->width;
    description.height = geometry->height;
    // The geometry is relative to the manager's frame; the place that matters is on the screen.
    Reply<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    // If the translation fails, x and y keep their defaults while width and height stay set.
    if (onRoot) {
        description.x = onRoot->dst_x;
        description.y = onRoot->dst_y;
    }
    const auto desktop =
        cardinals(connection, window, atomNamed(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    // 0xFFFFFFFF: shown on every workspace.
    if (!desktop.empty() && desktop.front() != 0xFFFFFFFFu)
        description.desktop = static_cast<int>(desktop.front());
    return description;
}

std::vector<xcb_window_t> windowsTopFirst(xcb_connection_t* connection, xcb_window_t root) {
    std::vector<std::uint32_t> stack = cardinals(
        connection, root, atomNamed(connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (stack.empty()) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            stack.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    // Both lists run from the bottom of the stack to the top.
    std::reverse(stack.begin(), stack.end());
    return stack;
}

} // namespace lumicue::platform::x11
