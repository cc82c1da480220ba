// The Wayland backend. Every protocol object lives on one thread of ours: it reads the
// compositor's events (window list, clipboard reads) and runs the requests the UI thread hands
// it, so the clipboard is served while a send waits and no listener races its object's creation.

#include "platform/wayland/wayland_platform.h"

#include "platform/accessibility/atspi_focus.h"
#include "platform/paste_chord.h"
#include "platform/posix_platform.h"
#include "platform/wayland/clipboard_reads.h"
#include "platform/wayland/descriptor_io.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wayland_keymap.h"
#include "platform/wayland/window_owner.h"
#include "platform/x11/x11_text.h"

#include "fake-input-client-protocol.h"
#include "plasma-window-management-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace lumicue::platform {
namespace {

using x11::fromUtf8;
using x11::toUtf8;

// A no-op taking any arguments, filling listener slots for events this backend does not handle, so
// no slot is left null.
constexpr auto ignore = [](auto...) {};

// sway's answer, like any bus call of the focus check, is waited for no longer than this.
constexpr int kSwayWaitMs = 200;
// A window whose program was not found is searched again after this long.
constexpr std::int64_t kOwnerRetryMs = 1000;

// Plasma window state bits.
constexpr std::uint32_t plasmaActive = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE;
// Together with plasmaActive it forms the mask in setForegroundWindowEx: set active, clear
// minimized.
constexpr std::uint32_t plasmaMinimized = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED;

// Implements the platform on Wayland. After start, calls that touch Wayland state go through
// onThread, which queues a closure for run() on the backend's thread and blocks until it has
// finished, so windows_, sources_ and the protocol objects are used by that thread alone.
class WaylandPlatform : public PosixPlatform {
public:
    WaylandPlatform() = default;
    // Not copyable: listeners hold this object's address as user data, and the thread captures it.
    WaylandPlatform(const WaylandPlatform&) = delete;
    WaylandPlatform& operator=(const WaylandPlatform&) = delete;

    // Connects and reads the globals on the calling thread (the thread does not run yet).
    bool connect() {
        // nullptr connects to the display WAYLAND_DISPLAY names, or the default one.
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        // The listener is static because the library keeps its address for the proxy's life;
        // per-object state reaches the callbacks through the user-data pointer instead.
        static const wl_registry_listener registryListener{
            .global =
                [](void* data, wl_registry*, std::uint32_t name, const char* interface,
                   std::uint32_t version) {
                    // Globals are only recorded here; binding waits for start, once the route is
                    // known.
                    static_cast<WaylandPlatform*>(data)->globals_.push_back(
                        {interface, name, version});
                },
            .global_remove = ignore,
        };
        wl_registry_add_listener(registry_, &registryListener, this);
        // The round trip makes the compositor announce every global before connect returns.
        return wl_display_roundtrip(display_) >= 0;
    }

    // Interface names only, in the order announced, for chooseRoute.
    std::vector<std::string> globalNames() const {
        std::vector<std::string> names;
        for (const Global& g : globals_)
            names.push_back(g.interface);
        return names;
    }

    // Binds what the route needs and starts the thread. Returns why not.
    std::optional<std::string> start(const wayland::Route& route) {
        // Listeners added below fire only during the round trips further down, which therefore
        // come after every listener is attached.
        route_ = route;
        // bind asks for at most the given version and takes less from an older compositor; nullptr
        // when the global is missing.
        seat_ = bind<wl_seat>("wl_seat", &wl_seat_interface, 5);
        dataControl_ = bind<zwlr_data_control_manager_v1>(
            "zwlr_data_control_manager_v1", &zwlr_data_control_manager_v1_interface, 2);
        if (!seat_ || !dataControl_)
            return std::string("the compositor offers no seat or no data-control");
        // Only capabilities matters: a keyboard capability leads to fetching the user's keymap.
        static const wl_seat_listener seatListener{
            .capabilities =
                [](void* data, wl_seat*, std::uint32_t caps) {
                    static_cast<WaylandPlatform*>(data)->seatCapabilities(caps);
                },
            .name = ignore,
        };
        wl_seat_add_listener(seat_, &seatListener, this);
        // The device announces offers and selections; this backend reads neither, and destroys an
        // offer once a selection event names it.
        dataDevice_ = zwlr_data_control_manager_v1_get_data_device(dataControl_, seat_);
        static const zwlr_data_control_device_v1_listener deviceListener{
            .data_offer =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
                    // Every announced offer is remembered so it can be destroyed later, in
                    // dropOffer or at shutdown.
                    static_cast<WaylandPlatform*>(data)->offers_.insert(offer);
                },
            .selection =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
                    // The offer, null for an empty selection, is destroyed only if it is still in
                    // offers_.
                    static_cast<WaylandPlatform*>(data)->dropOffer(offer);
                },
            .finished =
                [](void* data, zwlr_data_control_device_v1* device) {
                    // After finished the device is gone: setClipboardText then reports that the
                    // compositor does not accept clipboard control.
                    auto* self = static_cast<WaylandPlatform*>(data);
                    zwlr_data_control_device_v1_destroy(device);
                    self->dataDevice_ = nullptr;
                },
            .primary_selection =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
                    static_cast<WaylandPlatform*>(data)->dropOffer(offer);
                },
        };
        zwlr_data_control_device_v1_add_listener(dataDevice_, &deviceListener, this);

        // One window source is bound, chosen by the route; the other manager pointer stays null.
        if (route.windows == wayland::WindowSource::ForeignToplevel) {
            toplevelManager_ = bind<zwlr_foreign_toplevel_manager_v1>(
                "zwlr_foreign_toplevel_manager_v1", &zwlr_foreign_toplevel_manager_v1_interface, 3);
            static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
                .toplevel =
                    [](void* data, zwlr_foreign_toplevel_manager_v1*,
                       zwlr_foreign_toplevel_handle_v1* handle) {
                        static_cast<WaylandPlatform*>(data)->addToplevel(handle);
                    },
                .finished = ignore,
            };
            // Each announced toplevel gets a Window through addToplevel.
            zwlr_foreign_toplevel_manager_v1_add_listener(toplevelManager_, &managerListener, this);
        } else {
            plasmaManager_ = bind<org_kde_plasma_window_management>(
                "org_kde_plasma_window_management", &org_kde_plasma_window_management_interface,
                16);
            // On a manager new enough for window_with_uuid, the id-based window event is skipped,
            // so a window is not added from both events.
            static const org_kde_plasma_window_management_listener plasmaListener{
                .show_desktop_changed = ignore,
                .window =
                    [](void* data, org_kde_plasma_window_management* manager, std::uint32_t id) {
                        // Newer versions announce each window with its uuid instead.
                        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(manager)) <
                            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
                            static_cast<WaylandPlatform*>(data)->addPlasmaWindow(
                                org_kde_plasma_window_management_get_window(manager, id));
                    },
                .stacking_order_changed = ignore,
                .stacking_order_uuid_changed = ignore,
                .window_with_uuid =
                    [](void* data, org_kde_plasma_window_management* manager, std::uint32_t,
                       const char* uuid) {
                        static_cast<WaylandPlatform*>(data)->addPlasmaWindow(
                            org_kde_plasma_window_management_get_window_by_uuid(manager, uuid));
                    },
            };
            org_kde_plasma_window_management_add_listener(plasmaManager_, &plasmaListener, this);
        }
        // Fake input is bound only on that route, the virtual-keyboard manager otherwise.
        if (route.keys == wayland::KeySource::FakeInput) {
            fakeInput_ = bind<org_kde_kwin_fake_input>("org_kde_kwin_fake_input",
                                                       &org_kde_kwin_fake_input_interface, 4);
            // Without it KWin drops every key silently.
            org_kde_kwin_fake_input_authenticate(fakeInput_, "Lumicue",
                                                 "歌詞の行を選んだウィンドウに貼り付けます");
        } else {
            keyboardManager_ = bind<zwp_virtual_keyboard_manager_v1>(
                "zwp_virtual_keyboard_manager_v1", &zwp_virtual_keyboard_manager_v1_interface, 1);
        }
        // Seat capabilities, then the user's keymap and the windows as they stand now.
        for (int i = 0; i < 3; ++i)
            if (wl_display_roundtrip(display_) < 0)
                return std::string("the connection to the compositor broke");
        // If no keymap arrived from the seat's keyboard, or it did not compile, the default layout
        // stands in.
        if (!keymap_)
            keymap_ = wayland::keymapFromNames(nullptr);
        if (!keymap_)
            return std::string("no keyboard map could be built (is xkb-data installed?)");
        // The virtual keyboard gets its keymap before any key is sent; the fake-input route needs
        // none.
        if (keyboardManager_) {
            // One virtual keyboard for the backend's whole life: when the seat's only keyboard
            // goes away, windows lose their activation.
            virtualKeyboard_ =
                zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, seat_);
            // uploadKeymap also creates keyState_; without it sendKey sends nothing through the
            // virtual keyboard.
            uploadKeymap();
        }
        // This round trip brings out a protocol error from the keyboard setup before the thread
        // starts.
        if (wl_display_roundtrip(display_) < 0)
            return std::string("the compositor refused the virtual keyboard");
        // The eventfd wakes the thread's poll when a task is queued; it exists before run() first
        // polls.
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // From here on only this thread touches the display.
        thread_ = std::thread([this] { run(); });
        return std::nullopt;
    }

    // stopping_ is set under the lock run() checks, then wake breaks its poll; only after join
    // does releaseProxies run on this thread.
    ~WaylandPlatform() override {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake();
            thread_.join();
        }
        if (wakeFd_ >= 0)
            close(wakeFd_);
        // probeWayland's instance never started a thread, but its connection and registry are
        // released the same way.
        if (display_) {
            releaseProxies();
            wl_display_disconnect(display_);
        }
    }

    // Lists only windows whose first full state has arrived; a window with no title is shown by
    // its app_id.
    std::vector<TopLevelWindow> enumerateWindows() override {
        return onThread([this] {
            std::vector<TopLevelWindow> result;
            sync();
            // After the connection broke the list is empty rather than stale.
            if (broken_)
                return result;
            for (const auto& [id, w] : windows_)
                if (w->ready)
                    result.push_back({id, fromUtf8(w->title.empty() ? w->appId : w->title)});
            return result;
        });
    }

    bool windowExists(WindowHandle window) override {
        return onThread([this, window] {
            // The round trip first, so a close the compositor has already sent is seen.
            sync();
            return find(window) != nullptr;
        });
    }

    WindowIdentity windowIdentity(WindowHandle window) override {
        // Handles are never given again, so the handle alone names the window; the app_id
        // stands for the program (as WM_CLASS does on X11), the process id where told.
        return onThread([this, window] {
            const Window* w = find(window);
            // pid is set only by KWin's pid_changed event, so on the foreign-toplevel route it
            // stays 0; without a window both fields are defaults.
            return w ? WindowIdentity{w->pid, fromUtf8(w->appId)} : WindowIdentity{};
        });
    }

    WindowDescription describeWindow(WindowHandle window) override {
        // Only KWin tells where a window stands.
        return onThread([this, window] {
            const Window* w = find(window);
            // place is filled only by the plasma geometry event; other windows give a default
            // description.
            return w ? w->place : WindowDescription{};
        });
    }

    std::vector<WindowHandle> windowsByRecentUse() override {
        return onThread([this] {
            sync();
            std::vector<const Window*> listed;
            for (const auto& [id, w] : windows_)
                if (w->ready)
                    listed.push_back(w.get());
            // Most recently activated first; stable_sort keeps ascending handle order among equal
            // stamps, which covers every window never activated (stamp 0).
            std::stable_sort(listed.begin(), listed.end(), [](const Window* a, const Window* b) {
                return a->lastActivated > b->lastActivated;
            });
            std::vector<WindowHandle> order;
            for (const Window* w : listed)
                order.push_back(w->id);
            return order;
        });
    }

    void raiseWindow(WindowHandle) override {
        // Activation raises the window as well.
    }

    // 0 when no ready window is activated or the connection broke.
    WindowHandle foregroundWindow() override {
        return onThread([this] {
            sync();
            return activeWindow();
        });
    }

    // The request is flushed, not waited for; the new state arrives later as an event.
    void setForegroundWindowEx(WindowHandle window) override {
        onThread([this, window] {
            Window* w = find(window);
            if (!w)
                return;
            if (w->toplevel) {
                // A minimized toplevel gets the unminimize request before activate, and the
                // compositor handles them in that order.
                if (w->minimized)
                    zwlr_foreign_toplevel_handle_v1_unset_minimized(w->toplevel);
                zwlr_foreign_toplevel_handle_v1_activate(w->toplevel, seat_);
            } else if (w->plasma) {
                // The mask names both bits and the value sets only active, so one request
                // activates and unminimizes.
                org_kde_plasma_window_set_state(w->plasma, plasmaActive | plasmaMinimized,
                                                plasmaActive);
            }
            wl_display_flush(display_);
            // A stamp far in the past makes the next sync skip the reuse window and do a real
            // round trip.
            lastSync_ = -1000; // the next check asks afresh
        });
    }

    bool keyboardFreeFor(WindowHandle window) override {
        // The compositor tells which window is activated; grabs of other programs it keeps to
        // itself.
        return onThread([this, window] {
            sync();
            const Window* w = find(window);
            // True only when the compositor marks the window activated; another program's grab
            // cannot be seen.
            return w && w->activated;
        });
    }

    // Builds a new source each time, offers the text under five MIME types and makes it the
    // selection; an earlier source stays in sources_ until the compositor cancels it.
    std::optional<std::u16string> setClipboardText(const std::u16string& text) override {
        // text is captured by reference because onThread blocks until the task has run.
        return onThread([this, &text]() -> std::optional<std::u16string> {
            if (broken_)
                return u"Wayland の接続が切れています";
            if (!dataDevice_)
                return u"クリップボードの管理をコンポジタが受け付けません";
            auto* source = zwlr_data_control_manager_v1_create_data_source(dataControl_);
            for (const char* type :
                 {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"})
                zwlr_data_control_source_v1_offer(source, type);
            // serve and cancelled report reads and cancellation under this serial.
            const std::uint64_t serial = reads_.newSource();
            // The text is converted to UTF-8 once; each later read is served from this copy.
            sources_[source] = {toUtf8(text), serial};
            static const zwlr_data_control_source_v1_listener sourceListener{
                .send = [](void* data, zwlr_data_control_source_v1* source, const char*,
                           int fd) { static_cast<WaylandPlatform*>(data)->serve(source, fd); },
                .cancelled =
                    [](void* data, zwlr_data_control_source_v1* source) {
                        static_cast<WaylandPlatform*>(data)->cancelled(source);
                    },
            };
            // The listener is attached before set_selection, so no send event arrives for a source
            // without one.
            zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
            zwlr_data_control_device_v1_set_selection(dataDevice_, source);
            // The round trip makes a protocol error known before returning; a failure marks the
            // connection broken for every later call.
            if (wl_display_roundtrip(display_) < 0) {
                broken_ = true;
                return u"Wayland の接続が切れました";
            }
            return std::nullopt;
        });
    }

    bool clipboardTaken() override {
        return onThread([this] { return reads_.taken(); });
    }

    // Always has a value here, since every read passes through serve.
    std::optional<std::uint64_t> clipboardReadCount() override {
        return onThread([this] { return std::optional<std::uint64_t>(reads_.count()); });
    }

    // A Wayland client sees keys only while one of its own windows has the keyboard; the
    // program watches its own key events for that.
    bool userKeyHeld() override { return false; }

    // Turns one virtual key into keysyms, looks each up in keymap_ starting from its first layout,
    // and sends a press or release for every keycode found; a keysym with no key is skipped.
    void keyEvent(std::uint8_t virtualKey, bool release) override {
        onThread([this, virtualKey, release] {
            if (broken_)
                return;
            // The chord is chosen when Ctrl goes down, for the window activated then (the
            // sender has just checked that it is the target), and kept until Ctrl comes up.
            if (virtualKey == vk::Control && !release) {
                const Window* front = find(activeWindow());
                // With no activated window the chord is Ctrl+V; otherwise it depends on that
                // window's app_id.
                chord_ = front ? pasteChordForAppId(front->appId) : PasteChord::ControlV;
                if (chord_ == PasteChord::ShiftInsertPrimary)
                    chord_ = PasteChord::ControlShiftV; // PRIMARY is not ours to set here
            }
            std::vector<std::uint32_t> keysyms = x11::keysymsForVirtualKey(virtualKey, chord_);
            // Reversed on release, so keys pressed first are let go last.
            if (release)
                std::reverse(keysyms.begin(), keysyms.end());
            for (std::uint32_t keysym : keysyms)
                if (const std::uint32_t code = wayland::keycodeForKeysym(keymap_.get(), 0, keysym))
                    sendKey(code, !release);
            // Resetting on Ctrl's release keeps a chord chosen for one window from carrying over
            // to the next paste.
            if (virtualKey == vk::Control && release)
                chord_ = PasteChord::ControlV;
            // Keys are flushed, not round-tripped, so sending one costs no wait.
            wl_display_flush(display_);
        });
    }

    // Reads only route_, set once in start, so no hop to the thread is needed.
    std::u16string backendName() override {
        return u"Wayland (" + fromUtf8(wayland::routeName(route_)) + u")";
    }

protected:
    // wlroots names no process: sway's tree does, else the accessibility bus by the title.
    // Found once per window (a window's program does not change).
    std::uint64_t accessibleProcessId(WindowHandle window) override {
        // A copy of what the thread knows, so the slow search below runs without touching
        // windows_.
        struct Known {
            bool exists = false;
            std::uint64_t pid = 0;
            std::string title, appId;
            std::optional<std::int64_t> missedAt;
        };
        const Known known = onThread([this, window] {
            const Window* w = find(window);
            // A told pid wins over one found by an earlier search.
            return w ? Known{true, w->pid ? w->pid : w->foundPid, w->title, w->appId,
                             w->ownerMissedAt}
                     : Known{};
        });
        // An unknown window, or one whose process is known, ends here.
        if (!known.exists || known.pid != 0)
            return known.pid;
        // Each search may wait on a program that does not answer: not again for every check
        // of one send.
        const std::int64_t now = monotonicMs();
        // Example: a miss stamped at 5000 ms suppresses searches until 6000; a call at 5400
        // returns 0 at once.
        if (known.missedAt && now - *known.missedAt < kOwnerRetryMs)
            return 0;
        // The search runs on the calling thread, so the Wayland thread keeps serving the clipboard
        // while sway or the bus is slow.
        const std::uint64_t owner = ownerOf(known.title, known.appId);
        // The window may have closed meanwhile; find then returns null and the result is dropped.
        onThread([this, window, owner, now] {
            if (Window* w = find(window)) {
                w->foundPid = owner;
                // A hit clears the stamp; a miss records now.
                w->ownerMissedAt =
                    owner == 0 ? std::optional<std::int64_t>(now) : std::optional<std::int64_t>();
            }
        });
        return owner;
    }

private:
    // When SWAYSOCK is set and sway answers with a tree that parses, its answer is final even if
    // it is 0; otherwise the accessibility bus is asked for the only program with a window of that
    // title.
    std::uint64_t ownerOf(const std::string& title, const std::string& appId) {
        if (const char* socket = std::getenv("SWAYSOCK"); socket && *socket)
            if (auto tree = wayland::swayRequest(socket, wayland::kSwayGetTree, {}, kSwayWaitMs))
                if (auto views = wayland::swayViews(*tree))
                    return wayland::viewOwner(*views, title, appId);
        AtspiFocus* bus = accessibility();
        if (!bus)
            return 0;
        const auto programs = bus->programWindows();
        // No answer from the bus gives 0.
        return programs ? wayland::onlyProgramWithWindow(*programs, title) : 0;
    }

    // One registry announcement: name is what wl_registry_bind needs, version the highest the
    // compositor offers.
    struct Global {
        std::string interface;
        std::uint32_t name = 0;
        std::uint32_t version = 0;
    };

    // One window from either protocol; exactly one of toplevel and plasma is set. Listeners get
    // the Window itself as user data, so its address must not move, which the unique_ptr in
    // windows_ keeps true.
    struct Window {
        // Listeners get only the Window, so setActivated and forget reach the platform through
        // this pointer.
        WaylandPlatform* owner = nullptr;
        WindowHandle id = 0;
        zwlr_foreign_toplevel_handle_v1* toplevel = nullptr;
        org_kde_plasma_window* plasma = nullptr;
        std::string title, appId;
        std::string pendingTitle, pendingAppId; // foreign-toplevel: applied on "done"
        bool pendingActivated = false, pendingMinimized = false;
        bool activated = false, minimized = false;
        bool ready = false; // its first complete state has arrived
        std::uint64_t pid = 0;
        std::uint64_t foundPid = 0;                // the process found for it where pid is not told
        std::optional<std::int64_t> ownerMissedAt; // when the last search found none
        std::uint64_t lastActivated = 0;           // when it last came to the front; 0: never seen
        WindowDescription place;

        // The stamp takes the next value of the counter shared by all windows only on a change
        // from inactive to active, so a repeated active state does not reorder windowsByRecentUse.
        // Example: A activated gets 1, then B gets 2, then A again gets 3.
        void setActivated(bool now) {
            if (now && !activated)
                lastActivated = ++owner->activations_;
            activated = now;
        }
    };

    // The text a source serves and its serial in reads_.
    struct Source {
        std::string utf8;
        std::uint64_t serial = 0;
    };

    // The first global with that interface wins; the version is the lower of the offered one and
    // newest.
    template <typename T>
    T* bind(const char* interface, const wl_interface* type, std::uint32_t newest) {
        for (const Global& g : globals_)
            if (g.interface == interface)
                return static_cast<T*>(
                    wl_registry_bind(registry_, g.name, type, std::min(g.version, newest)));
        return nullptr;
    }

    // Runs f on the Wayland thread and returns its result.
    template <typename F> auto onThread(F f) -> decltype(f()) {
        using R = decltype(f());
        // packaged_task carries the result, or an exception f throws, back through the future. The
        // queued lambda holds the task by reference, valid because this frame waits in
        // result.get() until it ran; for the same reason this must not be called from the Wayland
        // thread, whose loop would never reach the task.
        std::packaged_task<R()> task(std::move(f));
        std::future<R> result = task.get_future();
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back([&task] { task(); });
        }
        wake();
        return result.get();
    }

    // Adds 1 to the eventfd counter, making it readable; several wakes before one read merge.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    // Blocks SIGPIPE on this thread, so writing the clipboard into a pipe whose reader left does
    // not end the process. Each pass checks stopping_, runs every queued task, then waits once in
    // pollOnce.
    void run() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (;;) {
            std::deque<std::function<void()>> tasks;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
                // The whole queue is taken under the lock and run outside it, so callers can queue
                // while tasks run.
                tasks.swap(tasks_);
            }
            for (auto& task : tasks)
                task();
            pollOnce();
        }
    }

    // Waits for the compositor's events or a task, and dispatches what came.
    void pollOnce() {
        // fds[1] stays -1, which poll ignores, once the connection is broken; the thread then
        // waits on the eventfd alone.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, POLLIN, 0}};
        bool reading = false;
        if (!broken_) {
            // prepare_read fails while events are queued; dispatching them first keeps poll from
            // sleeping on events already read.
            while (wl_display_prepare_read(display_) != 0)
                wl_display_dispatch_pending(display_);
            // A flush failing with EAGAIN leaves data queued and is not an error; any other
            // failure cancels the read and marks the connection broken.
            if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display_);
                broken_ = true;
            } else {
                reading = true;
                fds[1].fd = wl_display_get_fd(display_);
            }
        }
        // No timeout: a task's wake or compositor data ends the wait.
        poll(fds, 2, -1);
        if (reading) {
            // Each prepare_read is matched by read_events or cancel_read, as libwayland requires.
            if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) {
                if (wl_display_read_events(display_) < 0)
                    broken_ = true;
            } else {
                wl_display_cancel_read(display_);
            }
            if (!broken_ && wl_display_dispatch_pending(display_) < 0)
                broken_ = true;
        }
        // Drains the eventfd counter so the next poll blocks again.
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
    }

    // Brings the window list and states up to date: the compositor answers in order. The
    // checks before a key come in a burst (exists, in front, free); one round trip serves them.
    void sync() {
        // A round trip within kSyncReuseMs (2 ms) of the last is skipped. lastSync_ is stamped
        // after the round trip, so its own duration does not use up the window.
        const std::int64_t now = monotonicMs();
        if (broken_ || now - lastSync_ < kSyncReuseMs)
            return;
        if (wl_display_roundtrip(display_) < 0)
            broken_ = true;
        lastSync_ = monotonicMs();
    }

    // Nothing is known of any window once the connection broke: no key may go out on the
    // strength of a stale list.
    Window* find(WindowHandle window) {
        if (broken_)
            return nullptr;
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second.get();
    }

    // The first ready, activated window in handle order; 0 when none.
    WindowHandle activeWindow() const {
        if (broken_)
            return 0;
        for (const auto& [id, w] : windows_)
            if (w->ready && w->activated)
                return id;
        return 0;
    }

    // Handles count up from 1 and are never reused, so 0 can mean no window.
    Window& newWindow() {
        auto w = std::make_unique<Window>();
        w->owner = this;
        w->id = ++lastHandle_; // never given again
        Window& ref = *w;
        windows_[ref.id] = std::move(w);
        return ref;
    }

    // Destroys the Window; the listener calling this must not touch it afterwards.
    void forget(Window* w) { windows_.erase(w->id); }

    // title, app_id and state go into pending fields and are applied together on done, so a window
    // is never seen half updated; ready marks its first done.
    void addToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
        Window& w = newWindow();
        w.toplevel = handle;
        static const zwlr_foreign_toplevel_handle_v1_listener listener{
            .title =
                [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
                    static_cast<Window*>(data)->pendingTitle = title ? title : "";
                },
            .app_id =
                [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
                    static_cast<Window*>(data)->pendingAppId = appId ? appId : "";
                },
            .output_enter = ignore,
            .output_leave = ignore,
            .state =
                [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
                    auto* w = static_cast<Window*>(data);
                    // Each state event carries the full set, so both flags are cleared before the
                    // array is read.
                    w->pendingActivated = w->pendingMinimized = false;
                    const auto* s = static_cast<const std::uint32_t*>(states->data);
                    // The array holds 32-bit state values; its size is in bytes.
                    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
                        if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
                            w->pendingActivated = true;
                        if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED)
                            w->pendingMinimized = true;
                    }
                },
            .done =
                [](void* data, zwlr_foreign_toplevel_handle_v1*) {
                    auto* w = static_cast<Window*>(data);
                    w->title = w->pendingTitle;
                    w->appId = w->pendingAppId;
                    // setActivated rather than a plain store, so the recency counter advances.
                    w->setActivated(w->pendingActivated);
                    w->minimized = w->pendingMinimized;
                    w->ready = true;
                },
            .closed =
                [](void* data, zwlr_foreign_toplevel_handle_v1* handle) {
                    auto* w = static_cast<Window*>(data);
                    // The handle is destroyed before the Window holding it is erased.
                    zwlr_foreign_toplevel_handle_v1_destroy(handle);
                    w->owner->forget(w);
                },
            .parent = ignore,
        };
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, &w);
    }

    // Plasma sends each change by itself with no done event, so fields are written directly;
    // initial_state marks the window ready once its first batch has arrived.
    void addPlasmaWindow(org_kde_plasma_window* window) {
        Window& w = newWindow();
        w.plasma = window;
        static const org_kde_plasma_window_listener listener{
            .title_changed =
                [](void* data, org_kde_plasma_window*, const char* title) {
                    static_cast<Window*>(data)->title = title ? title : "";
                },
            .app_id_changed =
                [](void* data, org_kde_plasma_window*, const char* appId) {
                    static_cast<Window*>(data)->appId = appId ? appId : "";
                },
            .state_changed =
                [](void* data, org_kde_plasma_window*, std::uint32_t flags) {
                    auto* w = static_cast<Window*>(data);
                    // The active bit goes through setActivated so the recency stamp advances.
                    w->setActivated(flags & plasmaActive);
                    w->minimized = flags & plasmaMinimized;
                },
            .virtual_desktop_changed = ignore,
            .themed_icon_name_changed = ignore,
            .unmapped =
                [](void* data, org_kde_plasma_window* window) {
                    auto* w = static_cast<Window*>(data);
                    org_kde_plasma_window_destroy(window);
                    w->owner->forget(w);
                },
            .initial_state =
                [](void* data, org_kde_plasma_window*) {
                    static_cast<Window*>(data)->ready = true;
                },
            .parent_window = ignore,
            .geometry =
                [](void* data, org_kde_plasma_window*, std::int32_t x, std::int32_t y,
                   std::uint32_t width, std::uint32_t height) {
                    // Position and size are stored as given, the unsigned size narrowed to int.
                    WindowDescription& place = static_cast<Window*>(data)->place;
                    place.x = x;
                    place.y = y;
                    place.width = static_cast<int>(width);
                    place.height = static_cast<int>(height);
                },
            .icon_changed = ignore,
            .pid_changed = [](void* data, org_kde_plasma_window*,
                              std::uint32_t pid) { static_cast<Window*>(data)->pid = pid; },
            .virtual_desktop_entered = ignore,
            .virtual_desktop_left = ignore,
            .application_menu = ignore,
            .activity_entered = ignore,
            .activity_left = ignore,
            .resource_name_changed = ignore,
        };
        org_kde_plasma_window_add_listener(window, &listener, &w);
    }

    // Only the first keyboard capability creates a keyboard; later capability events are ignored
    // once keyboard_ is set.
    void seatCapabilities(std::uint32_t caps) {
        if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) || keyboard_)
            return;
        // The user's keymap arrives on a keyboard of our own seat.
        keyboard_ = wl_seat_get_keyboard(seat_);
        static const wl_keyboard_listener keyboardListener{
            .keymap =
                [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
                    auto* self = static_cast<WaylandPlatform*>(data);
                    // readKeymap closes the descriptor, so it is read even when the keymap is then
                    // ignored.
                    std::string text = wayland::readKeymap(fd, size);
                    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || self->virtualKeyboard_)
                        return; // once our keyboard types, its own keymap comes back here
                    // A keymap that fails to compile leaves the previous one in place.
                    if (auto keymap = wayland::keymapFromText(text))
                        self->keymap_ = std::move(keymap);
                },
            .enter = ignore,
            .leave = ignore,
            .key = ignore,
            .modifiers = ignore,
            .repeat_info = ignore,
        };
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    }

    // Sends keymap_ as a memory file whose size counts its terminating NUL, closing our descriptor
    // once the request is queued; if the file cannot be made, neither the keymap nor keyState_ is
    // set.
    void uploadKeymap() {
        const std::string text = wayland::keymapText(keymap_.get());
        const int fd = wayland::keymapFile(text);
        if (fd < 0)
            return;
        zwp_virtual_keyboard_v1_keymap(virtualKeyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(text.size() + 1));
        close(fd);
        // keyState_ tracks modifiers for sendKey on this keymap and is replaced whenever a keymap
        // is uploaded.
        keyState_.reset(xkb_state_new(keymap_.get()));
    }

    void sendKey(std::uint32_t xkbKeycode, bool down) {
        // The xkb keycode is the evdev code plus 8; both protocols take the evdev code.
        const std::uint32_t evdev = xkbKeycode - 8;
        if (fakeInput_) {
            // KWin reads the keycode through the user's layout and derives the modifiers.
            org_kde_kwin_fake_input_keyboard_key(fakeInput_, evdev, down ? 1 : 0);
            return;
        }
        if (!virtualKeyboard_ || !keyState_)
            return;
        // The timestamp is monotonic milliseconds truncated to 32 bits.
        zwp_virtual_keyboard_v1_key(
            virtualKeyboard_, static_cast<std::uint32_t>(monotonicMs()), evdev,
            down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // wlroots does not derive modifiers from the keys: tell it.
        xkb_state_update_key(keyState_.get(), xkbKeycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        // Modifiers follow every key, from keyState_'s depressed, latched and locked masks and
        // effective layout, so Ctrl down is followed by a state with Ctrl held.
        zwp_virtual_keyboard_v1_modifiers(
            virtualKeyboard_, xkb_state_serialize_mods(keyState_.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(keyState_.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(keyState_.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(keyState_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    }

    // Only offers still in offers_ are destroyed, so none is destroyed twice.
    void dropOffer(zwlr_data_control_offer_v1* offer) {
        if (offer && offers_.erase(offer))
            zwlr_data_control_offer_v1_destroy(offer);
    }

    // The compositor drops every object with the connection, but the client library frees a
    // proxy only when it is destroyed; the thread has stopped, so this is the only user.
    void releaseProxies() {
        for (auto* offer : offers_)
            zwlr_data_control_offer_v1_destroy(offer);
        offers_.clear();
        for (const auto& [source, text] : sources_)
            zwlr_data_control_source_v1_destroy(source);
        sources_.clear();
        for (const auto& [id, w] : windows_) {
            if (w->toplevel)
                zwlr_foreign_toplevel_handle_v1_destroy(w->toplevel);
            if (w->plasma)
                org_kde_plasma_window_destroy(w->plasma);
        }
        windows_.clear();
        // Objects made from a manager or seat go before the manager or seat, and the registry
        // last.
        release(virtualKeyboard_, zwp_virtual_keyboard_v1_destroy);
        release(keyboardManager_, zwp_virtual_keyboard_manager_v1_destroy);
        release(fakeInput_, org_kde_kwin_fake_input_destroy);
        release(plasmaManager_, org_kde_plasma_window_management_destroy);
        release(toplevelManager_, zwlr_foreign_toplevel_manager_v1_destroy);
        release(dataDevice_, zwlr_data_control_device_v1_destroy);
        release(dataControl_, zwlr_data_control_manager_v1_destroy);
        release(keyboard_, wl_keyboard_destroy);
        release(seat_, wl_seat_destroy);
        release(registry_, wl_registry_destroy);
    }
    // Destroys the proxy if set and nulls the pointer, so a second release does nothing.
    template <typename T> static void release(T*& proxy, void (*destroy)(T*)) {
        if (proxy)
            destroy(proxy);
        proxy = nullptr;
    }

    // A send for a source no longer in sources_ gets its descriptor closed with nothing written;
    // otherwise the read is counted and the text written, writeAndClose closing the descriptor.
    void serve(zwlr_data_control_source_v1* source, int fd) {
        auto it = sources_.find(source);
        if (it == sources_.end()) {
            close(fd);
            return;
        }
        reads_.read(it->second.serial);
        wayland::writeAndClose(fd, it->second.utf8);
    }

    // Its serial is reported cancelled and its text dropped; the proxy is destroyed whether or not
    // it was still in sources_.
    void cancelled(zwlr_data_control_source_v1* source) {
        if (auto it = sources_.find(source); it != sources_.end()) {
            reads_.cancelled(it->second.serial);
            sources_.erase(it);
        }
        zwlr_data_control_source_v1_destroy(source);
    }

    struct StateDeleter {
        void operator()(xkb_state* s) const { xkb_state_unref(s); }
    };

    wayland::Route route_;
    std::vector<Global> globals_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    zwlr_data_control_manager_v1* dataControl_ = nullptr;
    zwlr_data_control_device_v1* dataDevice_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager_ = nullptr;
    org_kde_plasma_window_management* plasmaManager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwp_virtual_keyboard_v1* virtualKeyboard_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    // Built in start from the seat's keymap or the default layout; start fails if neither gives
    // one.
    wayland::KeymapPtr keymap_;
    std::unique_ptr<xkb_state, StateDeleter> keyState_;
    // The chord chosen at the last Ctrl press; Ctrl+V between presses.
    PasteChord chord_ = PasteChord::ControlV;

    // Touched on the Wayland thread only (and before it starts).
    std::map<WindowHandle, std::unique_ptr<Window>> windows_;
    // The last handle given; the first is 1.
    WindowHandle lastHandle_ = 0;
    // The counter behind Window::lastActivated.
    std::uint64_t activations_ = 0;
    std::set<zwlr_data_control_offer_v1*> offers_;
    std::map<zwlr_data_control_source_v1*, Source> sources_;
    wayland::ClipboardReads reads_;
    // Set when a round trip, read, flush or dispatch fails, and never cleared, so a broken backend
    // stays broken.
    bool broken_ = false;
    static constexpr std::int64_t kSyncReuseMs = 2;
    // Far enough in the past that the first sync always round-trips.
    std::int64_t lastSync_ = -1000;

    std::thread thread_;
    // -1 until start; the destructor closes it only once created.
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    // Guarded by mutex_; run() returns at its next pass once it is set.
    bool stopping_ = false;
};

} // namespace

// Connects only to read the globals and pick a route; the destructor disconnects, no thread having
// started.
WaylandProbe probeWayland() {
    WaylandPlatform probe;
    if (!probe.connect())
        return {};
    // true whenever a compositor answered, whether or not the route is complete.
    return {true, wayland::chooseRoute(probe.globalNames())};
}

// Returns null with whyNot set at the first step that fails: connect, a complete route, then
// start.
std::unique_ptr<Platform> createWaylandPlatform(std::string& whyNot) {
    auto platform = std::make_unique<WaylandPlatform>();
    if (!platform->connect()) {
        whyNot = "no Wayland compositor could be reached (WAYLAND_DISPLAY)";
        return nullptr;
    }
    const wayland::Route route = wayland::chooseRoute(platform->globalNames());
    if (!route.complete()) {
        whyNot = "the compositor offers no way to list windows and send keys";
        return nullptr;
    }
    if (auto why = platform->start(route)) {
        whyNot = *why;
        return nullptr;
    }
    return platform;
}

} // namespace lumicue::platform
