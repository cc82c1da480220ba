#pragma once
// Keys the performer holds in the program's own windows. Where the window system does not say
// which keys are down (Wayland tells a client only of keys typed into its own windows), a send
// must still not take the front from under the performer's hands.

#include <QObject>
#include <QSet>
#include <cstdint>
#include <functional>
#include <optional>

namespace lumicue {

class HeldKeyWatcher : public QObject {
public:
    // clock: the platform's monotonic milliseconds, the sender's time.
    HeldKeyWatcher(std::function<std::int64_t()> clock, QObject* parent = nullptr);
    bool anyHeld() const { return !held_.isEmpty(); }
    // When a key was last pressed or released in our windows, auto-repeat included.
    std::optional<std::int64_t> lastKeyMs() const { return lastKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<std::int64_t()> clock_;
    QSet<quint32> held_;
    std::optional<std::int64_t> lastKey_;
};

} // namespace lumicue
