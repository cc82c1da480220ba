#pragma once
// Which top-level windows the target choice offers.

#include "platform/platform.h"

#include <QString>
#include <vector>

namespace lumicue {

// The filter the main window starts with (TFormMain::titleFilter).
inline const QString kStartTitleFilter = QStringLiteral("SHOWROOM");

// Upper case by the simple one-for-one mapping (every script, full-width letters too): the
// length never changes, so "ß" stays "ß" where QString::toUpper would make "SS".
QString upperCaseSimple(const QString& text);

struct TargetCandidate {
    platform::WindowHandle handle = 0;
    QString caption; // the whole title in upper case
    // What tells windows of the same title apart (see window_choice.h).
    QString program;
    QString description;
};

// Windows whose upper-cased title contains the filter, in enumeration order. Untitled windows
// are never offered, and an empty filter offers nothing.
std::vector<TargetCandidate>
listTargetCandidates(const std::vector<platform::TopLevelWindow>& windows, const QString& filter);

} // namespace lumicue
