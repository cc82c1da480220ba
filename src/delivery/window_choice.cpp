#include "delivery/window_choice.h"

#include <QStringList>
#include <algorithm>

namespace lumicue {

QString describePlace(const platform::WindowDescription& place) {
    QStringList parts;
    if (place.width > 0 && place.height > 0)
        parts << QStringLiteral("%1×%2 (%3, %4)")
                     .arg(place.width)
                     .arg(place.height)
                     .arg(place.x)
                     .arg(place.y);
    if (place.desktop >= 0)
        parts << QStringLiteral("ワークスペース %1").arg(place.desktop + 1);
    return parts.join(u'・');
}

int mostRecentCandidate(const std::vector<TargetCandidate>& candidates,
                        const std::vector<platform::WindowHandle>& recentUse) {
    for (platform::WindowHandle window : recentUse) {
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const TargetCandidate& c) { return c.handle == window; });
        if (it != candidates.end())
            return static_cast<int>(it - candidates.begin());
    }
    return -1;
}

int describeCandidates(std::vector<TargetCandidate>& candidates, platform::Platform& platform) {
    const int recent = mostRecentCandidate(candidates, platform.windowsByRecentUse());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        TargetCandidate& candidate = candidates[i];
        candidate.program =
            QString::fromStdU16String(platform.windowIdentity(candidate.handle).windowClass);
        QStringList parts;
        if (static_cast<int>(i) == recent)
            parts << kMostRecentMark;
        if (const QString place = describePlace(platform.describeWindow(candidate.handle));
            !place.isEmpty())
            parts << place;
        candidate.description = parts.join(u'・');
    }
    return recent;
}

} // namespace lumicue
