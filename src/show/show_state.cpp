/*
 * Keeps the show's current state and tells observers when it changes. Each setter stores its
 * values and calls touch(), which counts a revision and emits changed(); most setters return early
 * when nothing would change. setLines and clearLines raise a serial, so setDelivery can ignore a
 * late answer about an older line. setClock emits clockChanged() for every change, and changed()
 * only when the clock's mode moves.
 */
#include "show/show_state.h"

namespace lumicue {

void ShowState::touch() {
    // The revision rises before changed() is emitted, so a handler that reads revision() during
    // the signal sees the new count.
    ++revision_;
    emit changed();
}

std::uint64_t ShowState::setLines(int row, const QString& previous, const QString& current,
                                  const QString& next, Delivery delivery) {
    // The same line fired twice is still news to the observers (a repeated chorus line).
    currentRow_ = row;
    previous_ = previous;
    current_ = current;
    next_ = next;
    delivery_ = delivery;
    // A send holding serial 5 that answers after clearLines raised the serial to 6 is ignored by
    // setDelivery.
    ++serial_;
    touch();
    return serial_;
}

void ShowState::setDelivery(std::uint64_t serial, Delivery delivery) {
    // setLines and clearLines leave the serial at 1 or more, so 0 never names a current line.
    if (serial == 0 || serial != serial_ || delivery_ == delivery)
        return;
    delivery_ = delivery;
    touch();
}

void ShowState::clearLines() {
    // Told even when nothing was shown: an observer that was shown something else of its own
    // starts afresh too.
    currentRow_ = -1;
    previous_.clear();
    current_.clear();
    next_.clear();
    delivery_ = Delivery::Shown;
    ++serial_;
    touch();
}

void ShowState::setClock(Clock clock, std::int64_t ms, bool tempoShown) {
    if (clock_ == clock && clockMs_ == ms && tempoShown_ == tempoShown)
        return;
    // A tick that changes only ms emits clockChanged() but not changed(), so changed() observers
    // are not woken on each tick.
    const bool moved = clock_ != clock;
    clock_ = clock;
    clockMs_ = ms;
    tempoShown_ = tempoShown;
    emit clockChanged();
    if (moved)
        touch();
}

void ShowState::setTarget(Target target) {
    if (target_ == target)
        return;
    target_ = target;
    // outputOn stays true only while the target is Chosen; setOutputOn(true) with a Lost target
    // stores false.
    if (target != Target::Chosen)
        outputOn_ = false;
    touch();
}

void ShowState::setOutputOn(bool on) {
    on = on && target_ == Target::Chosen;
    if (outputOn_ == on)
        return;
    outputOn_ = on;
    touch();
}

void ShowState::setChoosingTarget(bool choosing) {
    if (choosing_ == choosing)
        return;
    choosing_ = choosing;
    touch();
}

void ShowState::addMissedLine(const QString& alarm) {
    ++missedLines_;
    // An empty alarm still counts the line but keeps the earlier alarm text.
    if (!alarm.isEmpty())
        alarm_ = alarm;
    touch();
}

void ShowState::acknowledgeMissed() {
    if (missedLines_ == 0 && alarm_.isEmpty())
        return;
    missedLines_ = 0;
    alarm_.clear();
    touch();
}

void ShowState::setAlarm(const QString& alarm) {
    if (alarm_ == alarm)
        return;
    alarm_ = alarm;
    touch();
}

void ShowState::setSongs(const QString& title, const QString& nextTitle) {
    if (songTitle_ == title && nextSongTitle_ == nextTitle)
        return;
    songTitle_ = title;
    nextSongTitle_ = nextTitle;
    touch();
}

void ShowState::setWaitingFor(const QString& what) {
    if (waitingFor_ == what)
        return;
    waitingFor_ = what;
    touch();
}

void ShowState::setHeld(const QString& why) {
    if (held_ == why)
        return;
    held_ = why;
    touch();
}

void ShowState::setDeliveryCheck(const QString& check) {
    if (deliveryCheck_ == check)
        return;
    deliveryCheck_ = check;
    touch();
}

} // namespace lumicue
