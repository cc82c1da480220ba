#pragma once
// Keys the performer holds in the program's own windows. Where the window system does not say
// which keys are down (Wayland tells a client only of keys typed into its own windows), a send
// must still not take the front from under the performer's hands.

#include <QObject>
#include <QSet>

namespace lumicue {

class HeldKeyWatcher : public QObject {
public:
    explicit HeldKeyWatcher(QObject* parent = nullptr);
    bool anyHeld() const { return !held_.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<quint32> held_;
};

} // namespace lumicue
