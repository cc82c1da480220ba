#include "playback/gui_clock_panel.h"

#include "app/clickable_panel.h"

namespace lumicue {

void applyClockLook(ClickablePanel* panel, const ClockLook& look) {
    // Every tick asks: unchanged colours are not set again.
    const QPalette& p = panel->palette();
    if (!panel->autoFillBackground() || p.color(QPalette::Window) != look.background ||
        p.color(QPalette::WindowText) != look.font)
        panel->setColors(look.background, look.font);
    panel->setText(look.text);
}

} // namespace lumicue
