#include "platform/own_keys.h"

#include <algorithm>

namespace lumicue::platform {

bool OwnKeyLedger::beforeOwnKey(unsigned code, bool release, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (release) {
        // Already let go for us, or never made.
        if (letGo_.erase(code) > 0 || dropped_.erase(code) > 0)
            return false;
        ownDown_.erase(code);
    } else {
        // Until every key let go is released by its chord too, that chord is broken.
        if (!letGo_.empty()) {
            dropped_.insert(code);
            return false;
        }
        ownDown_.insert(code);
    }
    if (byAnnouncement_)
        announced_.push_back({code, release, nowMs});
    return true;
}

bool OwnKeyLedger::takeEvent(unsigned code, bool release, bool maybeOurs, std::int64_t nowMs,
                             std::vector<unsigned>& letGo) {
    std::lock_guard lock(mutex_);
    while (!announced_.empty() && nowMs - announced_.front().at > kAnnouncedForMs)
        announced_.pop_front();
    if (maybeOurs) {
        if (!byAnnouncement_)
            return false;
        const auto it = std::find_if(announced_.begin(), announced_.end(), [&](const Announced& a) {
            return a.code == code && a.release == release;
        });
        if (it != announced_.end()) {
            announced_.erase(it);
            return false;
        }
    }
    lastUserKey_ = nowMs;
    if (release) {
        userDown_.erase(code);
        return true;
    }
    userDown_.insert(code);
    for (const unsigned own : ownDown_) {
        letGo.push_back(own);
        letGo_.insert(own);
        if (byAnnouncement_)
            announced_.push_back({own, true, nowMs});
    }
    ownDown_.clear();
    return true;
}

void OwnKeyLedger::announce(unsigned code, bool release, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (byAnnouncement_)
        announced_.push_back({code, release, nowMs});
}

void OwnKeyLedger::noteUserKey(std::int64_t atMs) {
    std::lock_guard lock(mutex_);
    if (!lastUserKey_ || atMs > *lastUserKey_)
        lastUserKey_ = atMs;
}

std::optional<std::int64_t> OwnKeyLedger::lastUserKey() const {
    std::lock_guard lock(mutex_);
    return lastUserKey_;
}

bool OwnKeyLedger::userKeyHeld() const {
    std::lock_guard lock(mutex_);
    return !userDown_.empty();
}

bool OwnKeyLedger::ownDown(unsigned code) const {
    std::lock_guard lock(mutex_);
    return ownDown_.count(code) > 0;
}

} // namespace lumicue::platform
