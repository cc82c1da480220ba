#pragma once
// What the target choice shows beside each title, so that windows of the same title (two
// browser windows on the same page) can be told apart and the one in use is the one chosen.

#include "delivery/title_filter.h"
#include "platform/platform.h"

#include <QString>
#include <vector>

namespace lumicue {

inline const QString kMostRecentMark = QStringLiteral("最後に使用");

// "1280×720 (0, 0)", then "ワークスペース N" (counted from 1) when known, joined by "・";
// empty when the system told nothing.
QString describePlace(const platform::WindowDescription& place);

// The candidate in front most recently, by the system's order; -1 when it names none of them.
int mostRecentCandidate(const std::vector<TargetCandidate>& candidates,
                        const std::vector<platform::WindowHandle>& recentUse);

// Fills each candidate's program (its window class) and description, the most recent one
// marked first; returns that one's index, -1 when unknown.
int describeCandidates(std::vector<TargetCandidate>& candidates, platform::Platform& platform);

} // namespace lumicue
