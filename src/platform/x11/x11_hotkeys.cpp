#include "platform/x11/x11_hotkeys.h"

#include "platform/hotkey_keys.h"
#include "platform/x11/x11_text.h"

#include <xcb/xcb.h>
// xkb.h names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace lumicue::platform::x11 {

namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
constexpr std::uint8_t kBadAccess = 10;

template <typename T> struct Freed {
    T* p;
    explicit Freed(T* r) : p(r) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
};

std::uint16_t maskOf(const HotkeyChord& chord) {
    std::uint16_t mask = 0;
    if (chord.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (chord.control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (chord.alt)
        mask |= XCB_MOD_MASK_1;
    if (chord.meta)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

std::vector<std::uint16_t> grabMasks(std::uint16_t chordMods, std::uint16_t numLockMask,
                                     std::uint16_t extraMods) {
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask,
                                   static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask)};
    std::vector<std::uint16_t> masks;
    for (std::uint16_t extra : {std::uint16_t{0}, extraMods})
        for (std::uint16_t lock : locks) {
            const std::uint16_t mask = chordMods | extra | lock;
            if (std::find(masks.begin(), masks.end(), mask) == masks.end())
                masks.push_back(mask);
        }
    return masks;
}

} // namespace lumicue::platform::x11

namespace lumicue::platform {

using namespace x11;

struct DesktopHotkeys::State {
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t mods = 0;
        std::vector<std::uint16_t> masks; // grabbed
    };

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t wakeWindow = XCB_NONE;
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
    std::vector<std::uint32_t> keymap;
    int keysymsPerKeycode = 0;
    std::uint8_t minKeycode = 8;

    std::mutex mutex;
    std::map<int, Grab> grabs;
    std::function<void(int)> handler;
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::set<std::uint8_t> down; // grabbed keys held now (event thread only)
    // The server sends a held key's repeats as presses alone, without a release between.
    bool detectableRepeat = false;

    bool connected() const { return connection && !xcb_connection_has_error(connection); }

    void readKeyboard() {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        minKeycode = setup->min_keycode;
        Freed map(xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr));
        if (!map.p)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
        keymap.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map.p));
        keysymsPerKeycode = map.p->keysyms_per_keycode;
        // Num Lock is a modifier bit the keyboard map assigns; Mod2 on nearly every layout.
        const std::uint8_t numLock =
            keycodeForKeysym(keymap, keysymsPerKeycode, minKeycode, kNumLockKeysym);
        Freed mods(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection),
                                                  nullptr));
        if (!mods.p || !numLock)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods.p);
        const int per = mods.p->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < per; ++i)
                if (codes[modifier * per + i] == numLock)
                    numLockMask = static_cast<std::uint16_t>(1u << modifier);
    }

    void ungrab(const Grab& g) {
        for (std::uint16_t mask : g.masks)
            xcb_ungrab_key(connection, g.keycode, root, mask);
        xcb_flush(connection);
    }

    // The id whose chord this press is, or -1.
    int match(std::uint8_t keycode, std::uint16_t state) {
        std::lock_guard lock(mutex);
        const std::uint16_t relevant =
            state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        for (const auto& [id, g] : grabs) {
            if (g.keycode != keycode)
                continue;
            // Our own paste chord's Ctrl may be down on top of the chord.
            if (relevant == g.mods || relevant == (g.mods | XCB_MOD_MASK_CONTROL))
                return id;
        }
        return -1;
    }

    void press(std::uint8_t keycode, std::uint16_t state) {
        // A held key repeats as presses (with or without releases between): one press only.
        if (!down.insert(keycode).second)
            return;
        const int id = match(keycode, state);
        if (id < 0)
            return;
        std::function<void(int)> call;
        {
            std::lock_guard lock(mutex);
            call = handler;
        }
        if (call)
            call(id);
    }

    bool keyDown(std::uint8_t keycode) {
        Freed keys(xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
        return keys.p && (keys.p->keys[keycode / 8] & (1u << (keycode % 8)));
    }

    void run() {
        xcb_generic_event_t* pending = nullptr;
        while (!stopping) {
            xcb_generic_event_t* event = pending ? pending : xcb_wait_for_event(connection);
            pending = nullptr;
            if (!event)
                return; // the connection broke
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
                press(e->detail, e->state);
            } else if (type == XCB_KEY_RELEASE) {
                const auto* e = reinterpret_cast<xcb_key_release_event_t*>(event);
                xcb_generic_event_t* next =
                    detectableRepeat ? nullptr : xcb_poll_for_event(connection);
                const auto* n = reinterpret_cast<xcb_key_press_event_t*>(next);
                // Without XKB a repeat is a release and a press of the same moment while
                // the key stays down.
                if (next && (next->response_type & 0x7f) == XCB_KEY_PRESS &&
                    n->detail == e->detail && n->time == e->time && keyDown(e->detail)) {
                    std::free(next);
                } else {
                    down.erase(e->detail);
                    pending = next;
                }
            } else if (type == XCB_MAPPING_NOTIFY) {
                std::lock_guard lock(mutex);
                readKeyboard();
            }
            std::free(event);
        }
        std::free(pending);
    }
};

DesktopHotkeys::DesktopHotkeys() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.connection = xcb_connect(nullptr, nullptr);
    if (!s.connected())
        return;
    s.root = xcb_setup_roots_iterator(xcb_get_setup(s.connection)).data->root;
    s.wakeWindow = xcb_generate_id(s.connection);
    xcb_create_window(s.connection, XCB_COPY_FROM_PARENT, s.wakeWindow, s.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    s.readKeyboard();
    // Asked on this connection only: other programs keep the repeats they know.
    Freed xkb(xcb_xkb_use_extension_reply(
        s.connection,
        xcb_xkb_use_extension(s.connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    if (xkb.p && xkb.p->supported) {
        const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        Freed flags(xcb_xkb_per_client_flags_reply(
            s.connection,
            xcb_xkb_per_client_flags(s.connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
            nullptr));
        s.detectableRepeat = flags.p && (flags.p->value & flag);
    }
    xcb_flush(s.connection);
    s.thread = std::thread([&s] { s.run(); });
}

DesktopHotkeys::~DesktopHotkeys() {
    State& s = *state_;
    if (s.thread.joinable()) {
        s.stopping = true;
        // Wakes the thread out of its wait.
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.window = s.wakeWindow;
        wake.format = 32;
        wake.type = XCB_ATOM_NONE;
        xcb_send_event(s.connection, 0, s.wakeWindow, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&wake));
        xcb_flush(s.connection);
        s.thread.join();
    }
    if (s.connection)
        xcb_disconnect(s.connection);
}

void DesktopHotkeys::setHandler(std::function<void(int)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

HotkeyGrab DesktopHotkeys::grab(int id, const HotkeyChord& chord) {
    State& s = *state_;
    release(id);
    if (!s.connected())
        return HotkeyGrab::NotPossible;
    const std::optional<std::uint32_t> keysym = x11KeysymForKey(chord.key);
    std::lock_guard lock(s.mutex);
    const std::uint8_t keycode =
        keysym ? keycodeForKeysym(s.keymap, s.keysymsPerKeycode, s.minKeycode, *keysym) : 0;
    if (!keycode)
        return HotkeyGrab::UnknownKey;
    State::Grab g;
    g.keycode = keycode;
    g.mods = maskOf(chord);
    // The chord as the performer presses it, with any lock on: all of these must be ours.
    const std::vector<std::uint16_t> own = grabMasks(g.mods, s.numLockMask, 0);
    for (std::uint16_t mask : grabMasks(g.mods, s.numLockMask, XCB_MOD_MASK_CONTROL)) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            s.connection, 0, s.root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        Freed error(xcb_request_check(s.connection, cookie));
        if (!error.p) {
            g.masks.push_back(mask);
            continue;
        }
        // Another program's Ctrl+key is its own business; the chord itself must be ours.
        if (std::find(own.begin(), own.end(), mask) != own.end()) {
            s.ungrab(g);
            return error.p->error_code == kBadAccess ? HotkeyGrab::HeldElsewhere
                                                     : HotkeyGrab::UnknownKey;
        }
    }
    s.grabs[id] = g;
    return HotkeyGrab::Grabbed;
}

void DesktopHotkeys::release(int id) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    const auto it = s.grabs.find(id);
    if (it == s.grabs.end())
        return;
    s.ungrab(it->second);
    s.grabs.erase(it);
}

} // namespace lumicue::platform
