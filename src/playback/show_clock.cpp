/*
 * Wraps the pure clock functions in a QObject with two precise timers that both emit ticked: a
 * repeating 100 ms tick and a single shot for the moment the next row comes due. Each tick stops
 * both timers, lets decideTick update the state, restarts only what the outcome calls for and
 * publishes the clock's state and reading to the ShowState. counting_ says whether the clock runs
 * at all, state_.running whether rows fire.
 */
#include "playback/show_clock.h"

#include "platform/platform.h"

namespace lumicue {

ShowClock::ShowClock(platform::Platform& platform, ShowState& show, QObject* parent)
    : QObject(parent), plat(platform), show_(show) {
    tick_.setObjectName(QStringLiteral("Timer1"));
    tick_.setInterval(kTickMs);
    // The coarse timer may stretch an interval by 5 %.
    tick_.setTimerType(Qt::PreciseTimer);
    due_.setObjectName(QStringLiteral("DueTimer"));
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &ShowClock::ticked);
    connect(&due_, &QTimer::timeout, this, &ShowClock::ticked);
    state_.tempo = 0.0f; // 1.0 from the first start of the clock
}

void ShowClock::publish(std::int64_t readingMs, bool tempoShown) {
    using Clock = ShowState::Clock;
    // Stopped always publishes a zero reading, whatever was passed in.
    const Clock clock = !counting_       ? Clock::Stopped
                        : state_.running ? Clock::Playing
                                         : Clock::Counting;
    show_.setClock(clock, clock == Clock::Stopped ? 0 : readingMs, tempoShown);
}

void ShowClock::publish() {
    publish(counting_ ? clockReading(state_, plat.monotonicMs()) : 0, state_.tempoTime != 0);
}

void ShowClock::startCounting() {
    due_.stop();
    resetPlayback(state_);
    // Resetting before setting startTime clears any tempo change, so the new run counts at real
    // speed from now.
    state_.startTime = plat.monotonicMs();
    requests_ = {};
    counting_ = true;
    tick_.start();
    publish();
}

void ShowClock::stop() {
    resetPlayback(state_);
    counting_ = false;
    tick_.stop();
    due_.stop();
    publish();
}

void ShowClock::playFrom(int row, std::int64_t rowMs) {
    state_.cueIndex = row;
    state_.running = counting_;
    // Backdating startTime by rowMs makes the clock read the row's time at once; due_.start(0)
    // runs that tick on the next pass of the event loop instead of up to 100 ms later.
    state_.startTime = plat.monotonicMs() - rowMs;
    if (state_.running)
        due_.start(0);
    publish();
}

void ShowClock::shift(int ms) {
    state_.startTime += ms;
}

void ShowClock::stepTempo(double step) {
    // The new tempo scales the reading only from this moment on; startTime stays as it was.
    state_.tempoTime = plat.monotonicMs();
    state_.tempo = steppedTempo(state_.tempo, step);
}

TickStep ShowClock::tick(const std::vector<CueRow>& rows, std::int64_t leadMs, bool takeRequests) {
    // Ticks never overlap: both timers wait until this one has been decided.
    tick_.stop();
    due_.stop();
    const TickStep step =
        decideTick(state_, takeRequests ? &requests_ : nullptr, plat.monotonicMs(), rows, leadMs);
    // The reading at which playback ended is shown before the stop: the display panel keeps it.
    const auto lastReading = [&] {
        show_.setClock(ShowState::Clock::Playing, step.readingMs, step.tempoShown);
    };
    switch (step.outcome) {
    case TickOutcome::StopRequested:
        stop();
        return step;
    case TickOutcome::EndMark:
        lastReading();
        stop();
        return step;
    case TickOutcome::FiredLast:
        lastReading();
        // Idle again, and the clock with it; the panels keep the last tick's background.
        resetPlayback(state_);
        counting_ = false;
        publish(0, step.tempoShown);
        return step;
    case TickOutcome::Counting:
        tick_.start();
        break;
    case TickOutcome::Waiting:
    case TickOutcome::Fired:
        tick_.start();
        armDue(rows, leadMs);
        break;
    }
    publish(step.readingMs, step.tempoShown);
    return step;
}

void ShowClock::armDue(const std::vector<CueRow>& rows, std::int64_t leadMs) {
    due_.stop();
    const int count = static_cast<int>(rows.size());
    if (!state_.running || state_.cueIndex < 0 || state_.cueIndex >= count)
        return;
    // Measured from now plus the lead, so the row fires that much real time before its reading
    // arrives.
    const auto wait = msUntilDue(state_, rows[static_cast<std::size_t>(state_.cueIndex)].time,
                                 plat.monotonicMs() + leadMs);
    // The 100 ms tick comes first anyway.
    if (wait && *wait < tick_.interval())
        due_.start(static_cast<int>(*wait));
}

} // namespace lumicue
