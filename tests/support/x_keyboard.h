#pragma once
// The performer's keyboard on a test's X server, as another X client: XTest key events by
// keysym, and a passive grab as another program would hold one.

#include "platform/x11/x11_text.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lumicue::e2e {

class Keyboard {
public:
    Keyboard() : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        min_ = setup->min_keycode;
        auto* map = xcb_get_keyboard_mapping_reply(
            c_,
            xcb_get_keyboard_mapping(c_, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            keymap_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
            per_ = map->keysyms_per_keycode;
            std::free(map);
        }
        root_ = xcb_setup_roots_iterator(setup).data->root;
    }
    ~Keyboard() { xcb_disconnect(c_); }

    // 0 when the keyboard has no key for it.
    std::uint8_t code(std::uint32_t keysym) const {
        return lumicue::platform::x11::keycodeForKeysym(keymap_, per_, min_, keysym);
    }
    void key(std::uint32_t keysym, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code(keysym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }
    // Whether the server's key map has the key down now.
    bool down(std::uint32_t keysym) {
        auto* r = xcb_query_keymap_reply(c_, xcb_query_keymap(c_), nullptr);
        const std::uint8_t k = code(keysym);
        const bool d = r && (r->keys[k / 8] & (1u << (k % 8)));
        std::free(r);
        return d;
    }
    void tap(std::uint32_t keysym) {
        key(keysym, true);
        key(keysym, false);
    }
    // Another program's passive grab on the root window.
    bool grab(std::uint32_t keysym, std::uint16_t mods) {
        auto* error =
            xcb_request_check(c_, xcb_grab_key_checked(c_, 1, root_, mods, code(keysym),
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    void xcb_aux_sync() {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    std::vector<std::uint32_t> keymap_;
    int per_ = 0;
    std::uint8_t min_ = 8;
};

} // namespace lumicue::e2e
