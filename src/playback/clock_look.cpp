/*
 * Maps the show state to the clock panel's text and colours. The background is yellow while the
 * tempo is shown, and the text is black, blue or red for a stopped, counting or playing clock.
 */
#include "playback/clock_look.h"

#include "cues/time_text.h"

namespace lumicue {

ClockLook clockLookOf(const ShowState& show) {
    ClockLook look;
    look.text = ValueToTimeText(show.clockMs());
    look.background = show.tempoShown() ? QColor(Qt::yellow) : QColor(Qt::white);
    switch (show.clock()) {
    case ShowState::Clock::Stopped:
        look.font = Qt::black;
        break;
    case ShowState::Clock::Counting:
        look.font = Qt::blue;
        break;
    case ShowState::Clock::Playing:
        look.font = Qt::red;
        break;
    }
    return look;
}

std::optional<ClockLook> displayClockLookOf(const ShowState& show) {
    if (show.clock() == ShowState::Clock::Stopped)
        return std::nullopt;
    return clockLookOf(show);
}

} // namespace lumicue
