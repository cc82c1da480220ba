#pragma once
// Which key events are the user's and which are ours. A backend that sees every key event (X11
// raw events, the Windows low-level hook) tells them apart here: ours are the ones announced
// just before they were made. A press of the user's while keys of ours are down lets go of ours
// at once, and the rest of that chord is not made, so the user's letter never meets our Ctrl
// again. Thread-safe: the events arrive on the backend's own thread.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace lumicue::platform {

class OwnKeyLedger {
public:
    // With byAnnouncement, an event that may be ours (it came through the device our keys are
    // made on) is ours when it matches an announced one. Without, the caller knows for sure
    // (a mark on the event) and says so in maybeOurs.
    explicit OwnKeyLedger(bool byAnnouncement) : byAnnouncement_(byAnnouncement) {}

    // Called before one key of ours is made. False: leave it out (a chord the user broke).
    bool beforeOwnKey(unsigned code, bool release, std::int64_t nowMs);
    // One key event the system reports. Returns true when it is the user's. For a press of the
    // user's, letGo receives our keys that must come up now; the caller makes those releases,
    // which count as ours.
    bool takeEvent(unsigned code, bool release, bool maybeOurs, std::int64_t nowMs,
                   std::vector<unsigned>& letGo);

    // A key of ours made outside any chord (a held key of the user's handed back): told apart
    // like the others, but it breaks no chord and is let go of by none.
    void announce(unsigned code, bool release, std::int64_t nowMs);
    // The user typed at that moment although no window saw it (the key was held).
    void noteUserKey(std::int64_t atMs);

    std::optional<std::int64_t> lastUserKey() const;
    bool userKeyHeld() const;
    // A key of ours is down: a key the system says is held is not the user's.
    bool ownDown(unsigned code) const;

private:
    struct Announced {
        unsigned code;
        bool release;
        std::int64_t at;
    };
    // An announced event not seen by then was not made (the connection broke, say).
    static constexpr std::int64_t kAnnouncedForMs = 1000;

    const bool byAnnouncement_;
    mutable std::mutex mutex_;
    std::deque<Announced> announced_;
    std::set<unsigned> ownDown_, letGo_, dropped_, userDown_;
    std::optional<std::int64_t> lastUserKey_;
};

} // namespace lumicue::platform
