/*
 * Builds xkb keymaps from a compositor's text or from layout names on one process-wide xkb
 * context, turns a keymap back into text, and finds the keycode that produces a given keysym.
 * keycodeForKeysym searches the requested layout first and the others after. Within a layout,
 * searchLayout prefers the key that gives the keysym at the lowest shift level.
 */
#include "platform/wayland/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace lumicue::platform::wayland {
namespace {

// Created once on first use and never freed; if creation fails it stays null and both keymap
// builders return null.
xkb_context* sharedContext() {
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return context;
}

// The lowest shift level of the keycode that gives the keysym in the layout; -1 when none.
int levelOf(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t layout,
            xkb_keysym_t keysym) {
    // A key may have fewer layouts than the keymap; such a key cannot give the keysym in this
    // layout.
    if (layout >= xkb_keymap_num_layouts_for_key(keymap, code))
        return -1;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        // A level may hold several keysyms; a match on any of them counts.
        const int n = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms);
        for (int i = 0; i < n; ++i)
            if (syms[i] == keysym)
                return static_cast<int>(level);
    }
    return -1;
}

// Scans every keycode: a level-0 match returns at once, otherwise the lowest level seen wins, ties
// going to the lower keycode. Example: keycode 20 giving the keysym at level 1 becomes best, then
// keycode 30 at level 0 is returned.
std::uint32_t searchLayout(xkb_keymap* keymap, xkb_layout_index_t layout, xkb_keysym_t keysym) {
    std::uint32_t best = 0;
    int bestLevel = -1;
    const xkb_keycode_t min = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t max = xkb_keymap_max_keycode(keymap);
    // code != 0 stops the loop should the keycode wrap past the largest value of its type.
    for (xkb_keycode_t code = min; code <= max && code != 0; ++code) {
        const int level = levelOf(keymap, code, layout, keysym);
        if (level < 0)
            continue;
        if (level == 0)
            return code;
        if (bestLevel < 0 || level < bestLevel)
            best = code, bestLevel = level;
    }
    return best;
}

} // namespace

void KeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

KeymapPtr keymapFromText(const std::string& text) {
    if (!sharedContext())
        return nullptr;
    return KeymapPtr(xkb_keymap_new_from_buffer(sharedContext(), text.data(), text.size(),
                                                XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
}

KeymapPtr keymapFromNames(const char* layout, const char* variant) {
    if (!sharedContext())
        return nullptr;
    // Fields left null take xkbcommon's defaults, so keymapFromNames(nullptr) yields the default
    // layout.
    xkb_rule_names names{};
    names.layout = layout;
    names.variant = variant;
    return KeymapPtr(
        xkb_keymap_new_from_names(sharedContext(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

std::string keymapText(xkb_keymap* keymap) {
    // The library returns a malloc'd string; it is copied, then freed here.
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text)
        return {};
    std::string out(text);
    std::free(text);
    return out;
}

std::uint32_t keycodeForKeysym(xkb_keymap* keymap, std::uint32_t layout, std::uint32_t keysym) {
    // A null keymap or keysym 0 gives 0 without searching.
    if (!keymap || keysym == 0)
        return 0;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
    // The requested layout is tried only if it exists; the loop below still searches every other
    // layout.
    if (layout < layouts)
        if (const std::uint32_t code = searchLayout(keymap, layout, keysym))
            return code;
    for (xkb_layout_index_t other = 0; other < layouts; ++other)
        if (other != layout)
            if (const std::uint32_t code = searchLayout(keymap, other, keysym))
                return code;
    return 0;
}

} // namespace lumicue::platform::wayland
