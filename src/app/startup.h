#pragma once
// What start-up does around the windows: one program per desktop, the files it was given,
// and the autosave of this desktop's unsaved work.

#include <QString>
#include <QStringList>

class TFormMain;

namespace lumicue {

class SingleInstance;

// True when this process goes on as the desktop's Lumicue. Otherwise the files went to the
// running one (or, should it not answer, the user was told) and this process ends.
bool becomeTheOnlyInstance(SingleInstance& instance, const QStringList& files);

// Files handed over by a later start open as a drop would, with the window in front.
void takeHandOvers(SingleInstance& instance, TFormMain& form);

// Autosaves to this desktop's file from now on, bringing back what a crash or exit left.
void startWorkSafety(TFormMain& form, const QString& sessionKey);

} // namespace lumicue
