#pragma once
// The performer's keyboard on a test's X server, as another X client: XTest key events by
// keysym, and a passive grab as another program would hold one.

#include "platform/x11/x11_text.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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

// A keyboard of the performer's that is not Lumicue's XTest device, as a physical keyboard is
// not: Xvfb's own keyboard cannot be pressed, so this is a master device pair of its own
// (XIChangeHierarchy), typed on through that master's XTest slave keyboard, whose keys go to the
// window its master focuses. A grab of the slave keyboard takes its keys as it would a physical
// one's.
class SecondKeyboard {
public:
    SecondKeyboard() : c_(xcb_connect(nullptr, nullptr)) {
        const auto* xi = xcb_get_extension_data(c_, &xcb_input_id);
        if (!xi || !xi->present)
            return;
        xiEvent_ = xi->first_event;
        std::free(
            xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));
        struct {
            xcb_input_add_master_t head;
            char name[8];
        } add{{XCB_INPUT_HIERARCHY_CHANGE_TYPE_ADD_MASTER, 4, 8, 1, 1},
              {'p', 'e', 'r', 'f', 'o', 'r', 'm', 'r'}};
        xcb_generic_error_t* error = xcb_request_check(
            c_, xcb_input_xi_change_hierarchy_checked(
                    c_, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(&add)));
        std::free(error);
        if (error)
            return;
        auto* devices = xcb_input_xi_query_device_reply(
            c_, xcb_input_xi_query_device(c_, XCB_INPUT_DEVICE_ALL), nullptr);
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); devices && it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const std::string_view name(xcb_input_xi_device_info_name(it.data),
                                        static_cast<std::size_t>(it.data->name_len));
            if (name == "performr keyboard")
                master_ = it.data->deviceid;
            if (name == "performr XTEST keyboard")
                slave_ = it.data->deviceid;
            if (name == "performr pointer")
                pointer_ = it.data->deviceid;
        }
        std::free(devices);
    }
    ~SecondKeyboard() {
        if (pointer_ != 0) {
            xcb_input_remove_master_t remove{XCB_INPUT_HIERARCHY_CHANGE_TYPE_REMOVE_MASTER,
                                             2,
                                             pointer_,
                                             XCB_INPUT_CHANGE_MODE_FLOAT,
                                             0,
                                             0,
                                             0};
            std::free(xcb_request_check(
                c_, xcb_input_xi_change_hierarchy_checked(
                        c_, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(&remove))));
        }
        xcb_disconnect(c_);
    }
    bool ready() const { return master_ != 0 && slave_ != 0; }

    // Its keys go to the window under its own pointer (its master's focus follows that
    // pointer): this one from now on. Moving the master's focus itself leaves openbox with no
    // active window.
    void pointAt(xcb_window_t window) {
        xcb_input_xi_warp_pointer(c_, XCB_NONE, window, 0, 0, 0, 0, 20 << 16, 20 << 16, pointer_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    void key(std::uint8_t code, bool down) {
        // The XInput event types make XTest use the device named.
        xcb_test_fake_input(c_, static_cast<std::uint8_t>(xiEvent_ + (down ? 1 : 2)), code,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, static_cast<std::uint8_t>(slave_));
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_connection_t* c_;
    std::uint8_t xiEvent_ = 0;
    std::uint16_t master_ = 0, slave_ = 0, pointer_ = 0;
};

} // namespace lumicue::e2e
