#pragma once
// Paints a clock panel (the main window's and the display panel's) with its look.

#include "playback/clock_look.h"

class ClickablePanel;

namespace lumicue {

void applyClockLook(ClickablePanel* panel, const ClockLook& look);

} // namespace lumicue
