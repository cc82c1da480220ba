#pragma once
// What the clock panels show, taken from the show state: the main window's panel always shows
// it, the display panel only while the clock runs, so after a stop it still shows the reading
// at which playback ended.

#include "show/show_state.h"

#include <QColor>
#include <QString>
#include <optional>

namespace lumicue {

struct ClockLook {
    QString text;
    QColor background;
    QColor font;
    bool operator==(const ClockLook&) const = default;
};

ClockLook clockLookOf(const ShowState& show);
// Nothing while the clock is stopped: the panel keeps what it showed last.
std::optional<ClockLook> displayClockLookOf(const ShowState& show);

} // namespace lumicue
