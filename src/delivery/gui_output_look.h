#pragma once
// The looks of the output panels: the main window's PanelOut and its twin on the display panel
// always share them, so both take their look from here.

class ClickablePanel;

namespace lumicue {

enum class OutputLook { NoTarget, OutputOn, OutputOff };

// undelivered marks a line of the playback clock that did not reach the target, so the
// performer sees it without a dialog.
void applyOutputLook(ClickablePanel* panel, OutputLook look, bool undelivered = false);

} // namespace lumicue
