#pragma once
// The looks of the output panels: the main window's PanelOut and its twin on the display panel
// always share them, so both take their look from here.

class ClickablePanel;

namespace lumicue {

class ShowState;

// More missed lines than this show as "×99+".
inline constexpr int kMaxMissedMark = 99;

enum class OutputLook { NoTarget, OutputOn, OutputOff };

// missedLines counts the lines of the playback clock that did not reach the target, so the
// performer sees them without a dialog until they are acknowledged.
void applyOutputLook(ClickablePanel* panel, OutputLook look, int missedLines = 0);
// The look the show state asks for.
OutputLook outputLookOf(const ShowState& show);

} // namespace lumicue
