#pragma once
// The playback clock as one object: its state, its 100 ms tick and the single shot for the moment
// the next row comes due. It decides each tick and publishes whether it plays and its reading to
// the show state; showing, composing and sending the fired row are left to the window.

#include "playback/playback_clock.h"
#include "show/show_state.h"

#include <QObject>
#include <QTimer>
#include <vector>

namespace lumicue {

namespace platform {
class Platform;
}

class ShowClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    ShowClock(platform::Platform& platform, ShowState& show, QObject* parent = nullptr);

    // StartTime, Running, CueIndex, Tempo and TempoTime. Writable for the list edits that move
    // the next row.
    PlaybackState& state() { return state_; }
    const PlaybackState& state() const { return state_; }
    // The clock counts (started from its panel, not stopped since): the one answer to whether
    // it runs, also while a tick is being handled.
    bool counting() const { return counting_; }
    // Rows fire: playback set from a row while the clock counts.
    bool playing() const { return state_.running; }
    // The display panel's requests, taken at the next tick while the panel stands in.
    PanelRequests& requests() { return requests_; }

    QTimer& tickTimer() { return tick_; }
    QTimer& dueTimer() { return due_; }

    // Counting from 00:00.00 without playback; the panel's requests are cleared.
    void startCounting();
    // Off, at 00:00.00 and idle.
    void stop();
    // Playback from `row`, whose time reads `rowMs`: it fires at once. With the clock stopped
    // nothing plays: playback never stands set without a tick to carry it.
    void playFrom(int row, std::int64_t rowMs);
    // Moves the start moment: +500 makes the reading drop.
    void shift(int ms);
    void stepTempo(double step);

    // One tick: decides it (taking the panel's requests when asked to) and goes on counting as
    // the outcome says. A stop, an end mark and the last timed row leave the clock stopped.
    TickStep tick(const std::vector<CueRow>& rows, std::int64_t leadMs, bool takeRequests);
    // While playback runs, arms the due timer for the moment the row at CueIndex comes due
    // (a lead moves that moment earlier).
    void armDue(const std::vector<CueRow>& rows, std::int64_t leadMs);

signals:
    // Either timer went off: the window runs its tick.
    void ticked();

private:
    void publish();
    void publish(std::int64_t readingMs, bool tempoShown);

    platform::Platform& plat;
    ShowState& show_;
    PlaybackState state_;
    PanelRequests requests_;
    bool counting_ = false;
    QTimer tick_;
    QTimer due_;
};

} // namespace lumicue
