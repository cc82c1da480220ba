#include "platform/x11/x11_clipboard.h"

#include "platform/x11/x11_text.h"

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumicue::platform::x11 {
namespace {

std::uint32_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    std::uint32_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::u16string displayName() {
    const char* d = std::getenv("DISPLAY");
    return fromUtf8(d ? d : "");
}

// Room for the data of one ChangeProperty request (header and big-request length word aside).
constexpr std::size_t requestOverhead = 32;

// How long a caller waits for the thread to confirm the ownership.
constexpr auto ownershipTimeout = std::chrono::seconds(2);

} // namespace

ClipboardOwner::ClipboardOwner() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        startError_ = u"X サーバーに接続できません (DISPLAY=\"" + displayName() + u"\")";
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;

    atoms_.clipboard = internAtom(connection_, "CLIPBOARD");
    atoms_.primary = XCB_ATOM_PRIMARY;
    clipboard_.selection = atoms_.clipboard;
    primary_.selection = atoms_.primary;
    atoms_.targets = internAtom(connection_, "TARGETS");
    atoms_.timestamp = internAtom(connection_, "TIMESTAMP");
    atoms_.multiple = internAtom(connection_, "MULTIPLE");
    atoms_.utf8String = internAtom(connection_, "UTF8_STRING");
    atoms_.text = internAtom(connection_, "TEXT");
    atoms_.textPlainUtf8 = internAtom(connection_, "text/plain;charset=utf-8");
    atoms_.stampProperty = internAtom(connection_, "_LUMICUE_CLIPBOARD_STAMP");
    atoms_.wake = internAtom(connection_, "_LUMICUE_CLIPBOARD_WAKE");

    // An unmapped window: it only owns the selection and receives its events.
    window_ = xcb_generate_id(connection_);
    const std::uint32_t mask = XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, mask, values);
    const char name[] = "Lumicue clipboard";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof(name) - 1, name);
    xcb_flush(connection_);

    maxPropertyBytes_ = xcb_get_maximum_request_length(connection_) * 4u - requestOverhead;
    thread_ = std::thread([this] { run(); });
}

ClipboardOwner::~ClipboardOwner() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The thread sleeps in xcb_wait_for_event: an event to our own window wakes it.
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.format = 32;
        wake.window = window_;
        wake.type = atoms_.wake;
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&wake));
        xcb_flush(connection_);
        thread_.join();
    }
    if (connection_) {
        if (!xcb_connection_has_error(connection_) && window_)
            xcb_destroy_window(connection_, window_);
        xcb_disconnect(connection_);
    }
}

std::optional<std::u16string> ClipboardOwner::setText(const std::u16string& text) {
    return request(atoms_.clipboard, &text);
}

std::optional<std::u16string> ClipboardOwner::claimPrimary() {
    return request(XCB_ATOM_PRIMARY, nullptr);
}

bool ClipboardOwner::taken() {
    std::lock_guard lock(mutex_);
    return taken_;
}

std::uint64_t ClipboardOwner::reads() {
    std::lock_guard lock(mutex_);
    return reads_;
}

ClipboardOwner::Held* ClipboardOwner::held(std::uint32_t selection) {
    if (selection == clipboard_.selection)
        return &clipboard_;
    if (selection == primary_.selection)
        return &primary_;
    return nullptr;
}

std::optional<std::u16string> ClipboardOwner::request(std::uint32_t selection,
                                                      const std::u16string* text) {
    if (startError_)
        return startError_;
    std::string utf8;
    if (text) {
        utf8 = toUtf8(*text);
        if (utf8.size() > maxPropertyBytes_) {
            return u"テキストが大きすぎてクリップボードに置けません (" +
                   fromUtf8(std::to_string(utf8.size())) + u" バイト、上限 " +
                   fromUtf8(std::to_string(maxPropertyBytes_)) + u" バイト)";
        }
    }

    std::unique_lock lock(mutex_);
    if (dead_)
        return u"X サーバーとの接続が切れました";
    pendingSelection_ = selection;
    pendingHasText_ = text != nullptr;
    if (text) {
        pendingUtf8_ = std::move(utf8);
        pendingLatin1_ = toLatin1(*text);
    }
    const std::uint64_t id = ++requested_;
    // The selection must be taken with a real server time (ICCCM); a property change on our
    // window yields one, and the thread takes the selection when its notice arrives.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_.stampProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection_);
    if (!answered_.wait_for(lock, ownershipTimeout,
                            [&] { return answeredRequest_ >= id || dead_; }))
        return u"X サーバーが応答しません";
    if (answeredRequest_ < id)
        return u"X サーバーとの接続が切れました";
    return answerError_;
}

void ClipboardOwner::run() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->window == window_ && e->atom == atoms_.stampProperty &&
                e->state == XCB_PROPERTY_NEW_VALUE)
                takeOwnership(e->time);
            break;
        }
        case XCB_SELECTION_REQUEST:
            serve(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR: {
            auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(event);
            std::lock_guard lock(mutex_);
            if (Held* h = held(e->selection))
                h->owned = false;
            break;
        }
        default:
            break; // errors of answers to vanished requestors and the wake-up message
        }
        std::free(event);
        std::lock_guard lock(mutex_);
        if (stopping_)
            break;
    }
    std::lock_guard lock(mutex_);
    dead_ = true;
    clipboard_.owned = primary_.owned = false;
    answered_.notify_all();
}

void ClipboardOwner::takeOwnership(std::uint32_t time) {
    std::uint64_t id;
    std::uint32_t selection;
    {
        std::lock_guard lock(mutex_);
        if (answeredRequest_ >= requested_)
            return;
        id = requested_;
        selection = pendingSelection_;
    }
    xcb_set_selection_owner(connection_, window_, selection, time);
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection), nullptr);
    const bool taken = reply && reply->owner == window_;
    std::free(reply);

    std::lock_guard lock(mutex_);
    Held* h = held(selection);
    if (taken && h) {
        h->owned = true;
        h->since = time;
        if (pendingHasText_) {
            utf8_ = std::move(pendingUtf8_);
            latin1_ = std::move(pendingLatin1_);
            taken_ = false;
            reads_ = 0;
        }
        answerError_.reset();
    } else {
        answerError_ = u"クリップボードの所有権を取得できませんでした";
    }
    answeredRequest_ = id;
    answered_.notify_all();
}

void ClipboardOwner::serve(const xcb_selection_request_event_t& request) {
    // Obsolete requestors name no property: the target atom serves as one.
    const xcb_atom_t property =
        request.property != XCB_ATOM_NONE ? request.property : request.target;
    bool answered = false;
    {
        std::lock_guard lock(mutex_);
        const Held* h = held(request.selection);
        const bool current = h && h->owned && request.owner == window_ &&
                             (request.time == XCB_CURRENT_TIME || request.time >= h->since);
        const xcb_atom_t t = request.target;
        if (!current || t == atoms_.multiple) {
            // MULTIPLE is refused: no requestor of ours needs it, and a refusal is allowed.
        } else if (t == atoms_.targets) {
            std::vector<xcb_atom_t> offered = {atoms_.targets, atoms_.timestamp, atoms_.utf8String,
                                               atoms_.textPlainUtf8, atoms_.text};
            if (latin1_)
                offered.push_back(XCB_ATOM_STRING);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(offered.size()),
                                offered.data());
            answered = true;
        } else if (t == atoms_.timestamp) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_INTEGER, 32, 1, &h->since);
            answered = true;
        } else if (t == atoms_.utf8String || t == atoms_.text || t == atoms_.textPlainUtf8) {
            const xcb_atom_t type = t == atoms_.textPlainUtf8 ? t : atoms_.utf8String;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                type, 8, static_cast<std::uint32_t>(utf8_.size()), utf8_.data());
            answered = taken_ = true;
            ++reads_;
        } else if (t == XCB_ATOM_STRING && latin1_) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1_->size()),
                                latin1_->data());
            answered = taken_ = true;
            ++reads_;
        }
    }

    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = answered ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

} // namespace lumicue::platform::x11
