#pragma once
// Owner of the CLIPBOARD selection. X11 has no clipboard store: the owner answers each paste
// itself. The send blocks the UI thread in its waits, so the answers come from a thread of this
// class with its own connection; a paste then lands during the wait instead of stalling the
// target until it gives up and submits an empty line.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct xcb_connection_t;
struct xcb_selection_request_event_t;

namespace lumicue::platform::x11 {

class ClipboardOwner {
public:
    ClipboardOwner();
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Takes the CLIPBOARD selection with this text. Returns the reason when it could not.
    // PRIMARY, while we hold it, offers the same text from then on.
    std::optional<std::u16string> setText(const std::u16string& text);
    // Takes PRIMARY too, with the text last set, for a window that pastes from it.
    std::optional<std::u16string> claimPrimary();
    // A window has fetched the text set last (through either selection).
    bool taken();
    // How many times windows fetched the text set last.
    std::uint64_t reads();

private:
    struct Atoms {
        std::uint32_t clipboard = 0, primary = 1, targets = 0, timestamp = 0, multiple = 0,
                      utf8String = 0, text = 0, textPlainUtf8 = 0, stampProperty = 0, wake = 0;
    };

    // One selection we may own: CLIPBOARD or PRIMARY.
    struct Held {
        std::uint32_t selection = 0;
        bool owned = false;
        std::uint32_t since = 0;
    };

    std::optional<std::u16string> request(std::uint32_t selection, const std::u16string* text);
    Held* held(std::uint32_t selection);
    void run();
    void takeOwnership(std::uint32_t time);
    void serve(const xcb_selection_request_event_t& request);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::size_t maxPropertyBytes_ = 0;
    Atoms atoms_;
    std::optional<std::u16string> startError_;
    std::thread thread_;

    // Shared between the caller and the thread.
    std::mutex mutex_;
    std::condition_variable answered_;
    bool stopping_ = false;
    bool dead_ = false; // the thread has ended (stop or lost connection)
    std::uint64_t requested_ = 0;
    std::uint64_t answeredRequest_ = 0;
    std::optional<std::u16string> answerError_;
    std::uint32_t pendingSelection_ = 0;
    bool pendingHasText_ = false;
    std::string pendingUtf8_;
    std::optional<std::string> pendingLatin1_;
    Held clipboard_, primary_;
    std::string utf8_;
    bool taken_ = false;
    std::uint64_t reads_ = 0;
    std::optional<std::string> latin1_; // nothing when the text is not all Latin-1
};

} // namespace lumicue::platform::x11
