#pragma once
// What the show is doing now, in one place: the lines around the one last sent or fired, the
// clock, the target and the lines that did not go out. The sender and the playback clock change
// it; the display panel, the output panels, the status line and the overlay server observe it
// through changed(), so none of them keeps a copy of its own.

#include <QObject>
#include <QString>
#include <cstdint>

namespace lumicue {

class ShowState : public QObject {
    Q_OBJECT
public:
    enum class Target {
        None,   // none chosen, or dropped by the performer
        Chosen, // chosen and still there
        Lost,   // chosen, then closed or replaced: lines due now are missed
    };

    // What became of the current line.
    enum class Delivery {
        Shown,     // only shown: output off, a display-only row, SKIP, or dropped by a stop
        Pending,   // on its way to the target
        Delivered, // the sender reported it delivered
        Missed,    // it did not reach the target
    };

    // Where the clock stands: it counts once started from its panel, and plays once playback
    // was set from a row while it counts.
    enum class Clock { Stopped, Counting, Playing };

    explicit ShowState(QObject* parent = nullptr) : QObject(parent) {}

    // The row last sent by hand or fired by the clock (-1 when none) and its neighbours' texts.
    int currentRow() const { return currentRow_; }
    const QString& previousLine() const { return previous_; }
    const QString& currentLine() const { return current_; }
    const QString& nextLine() const { return next_; }
    Delivery currentDelivery() const { return delivery_; }
    // The line reached the target: only once the sender reported it delivered.
    bool currentSent() const { return delivery_ == Delivery::Delivered; }
    // Names the current line, so that a send's late answer finds out whether its line is
    // still the current one.
    std::uint64_t currentSerial() const { return serial_; }

    Clock clock() const { return clock_; }
    bool playing() const { return clock_ == Clock::Playing; }
    // The clock's reading in ms; it changes every tick and so has its own signal.
    std::int64_t clockMs() const { return clockMs_; }
    // A tempo change was in force at the latest tick (the clock panels turn yellow). Once the
    // last timed row has fired it stays as that tick left it.
    bool tempoShown() const { return tempoShown_; }

    Target target() const { return target_; }
    bool outputOn() const { return outputOn_; }
    // The performer is choosing a target: the panels show none until the choice closes.
    bool choosingTarget() const { return choosing_; }
    // Lines that did not go out since the performer last acknowledged them.
    int missedLines() const { return missedLines_; }
    // Plain words for the performer about what went wrong, shown until acknowledged.
    const QString& alarm() const { return alarm_; }
    // A send waits for the target (a paste not read yet, keys held): what it waits for.
    const QString& waitingFor() const { return waitingFor_; }

    // The setlist's song now open and the one the next step opens ("" for none).
    const QString& songTitle() const { return songTitle_; }
    const QString& nextSongTitle() const { return nextSongTitle_; }
    // A line is held and the performer can free it (the focus left the comment box): why.
    const QString& held() const { return held_; }
    // Whether the target's comment box is checked before and after each paste, in the
    // performer's words; empty before the first send.
    const QString& deliveryCheck() const { return deliveryCheck_; }

    // Counts every change; observers that poll compare it.
    std::uint64_t revision() const { return revision_; }

    // Returns the new line's serial.
    std::uint64_t setLines(int row, const QString& previous, const QString& current,
                           const QString& next, Delivery delivery);
    // sent: delivered already; otherwise only shown.
    void setLines(int row, const QString& previous, const QString& current, const QString& next,
                  bool sent) {
        setLines(row, previous, current, next, sent ? Delivery::Delivered : Delivery::Shown);
    }
    // What became of the line `serial`; nothing changes when another line is current by now.
    void setDelivery(std::uint64_t serial, Delivery delivery);
    // The script was cleared or the clock started afresh: no line is current.
    void clearLines();
    // clockChanged() for any change; changed() too when the clock starts, plays or stops.
    void setClock(Clock clock, std::int64_t ms, bool tempoShown);
    void setPlaying(bool playing) {
        setClock(playing ? Clock::Playing : Clock::Stopped, clockMs_, tempoShown_);
    }
    void setClockMs(std::int64_t ms) { setClock(clock_, ms, tempoShown_); }
    void setTarget(Target target);
    void setOutputOn(bool on);
    void setChoosingTarget(bool choosing);
    void addMissedLine(const QString& alarm);
    // The performer saw the count and the alarm.
    void acknowledgeMissed();
    void setAlarm(const QString& alarm);
    void setWaitingFor(const QString& what);
    void setSongs(const QString& title, const QString& nextTitle);
    void setHeld(const QString& why);
    void setDeliveryCheck(const QString& check);

signals:
    void changed();
    void clockChanged();

private:
    void touch();

    int currentRow_ = -1;
    QString previous_;
    QString current_;
    QString next_;
    Delivery delivery_ = Delivery::Shown;
    std::uint64_t serial_ = 0;
    Clock clock_ = Clock::Stopped;
    std::int64_t clockMs_ = 0;
    bool tempoShown_ = false;
    Target target_ = Target::None;
    bool outputOn_ = false;
    bool choosing_ = false;
    int missedLines_ = 0;
    QString alarm_;
    QString waitingFor_;
    QString songTitle_;
    QString nextSongTitle_;
    QString held_;
    QString deliveryCheck_;
    std::uint64_t revision_ = 0;
};

} // namespace lumicue
