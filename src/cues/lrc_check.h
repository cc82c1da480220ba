#pragma once
// The findings of the script check for a file read as LRC, on the lines of the LRC file.

#include "cues/lrc_format.h"
#include "cues/script_check.h"

#include <vector>

namespace lumicue {

// The conversion's notes and the checks of the converted script, each on the LRC line it
// came from, in line order; a line given several rows reports a finding once.
std::vector<ScriptWarning> checkLrcScript(const LrcScript& lrc, int lineLimit);

} // namespace lumicue
