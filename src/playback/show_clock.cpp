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

void ShowClock::publish() {
    show_.setPlaying(state_.running);
    show_.setClockMs(counting_ ? clockReading(state_, plat.monotonicMs()) : 0);
}

void ShowClock::startCounting() {
    due_.stop();
    resetPlayback(state_);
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
    state_.startTime = plat.monotonicMs() - rowMs;
    if (state_.running)
        due_.start(0);
    publish();
}

void ShowClock::shift(int ms) {
    state_.startTime += ms;
}

void ShowClock::stepTempo(double step) {
    state_.tempoTime = plat.monotonicMs();
    state_.tempo = steppedTempo(state_.tempo, step);
}

TickStep ShowClock::tick(const std::vector<CueRow>& rows, std::int64_t leadMs, bool takeRequests) {
    // Ticks never overlap: both timers wait until this one has been decided.
    tick_.stop();
    due_.stop();
    const TickStep step =
        decideTick(state_, takeRequests ? &requests_ : nullptr, plat.monotonicMs(), rows, leadMs);
    switch (step.outcome) {
    case TickOutcome::StopRequested:
    case TickOutcome::EndMark:
        stop();
        return step;
    case TickOutcome::FiredLast:
        // Idle again, and the clock with it.
        resetPlayback(state_);
        counting_ = false;
        publish();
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
    publish();
    return step;
}

void ShowClock::armDue(const std::vector<CueRow>& rows, std::int64_t leadMs) {
    due_.stop();
    const int count = static_cast<int>(rows.size());
    if (!state_.running || state_.cueIndex < 0 || state_.cueIndex >= count)
        return;
    const auto wait = msUntilDue(state_, rows[static_cast<std::size_t>(state_.cueIndex)].time,
                                 plat.monotonicMs() + leadMs);
    // The 100 ms tick comes first anyway.
    if (wait && *wait < tick_.interval())
        due_.start(static_cast<int>(*wait));
}

} // namespace lumicue
