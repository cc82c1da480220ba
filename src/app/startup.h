#pragma once
// What start-up does around the windows: one program per desktop, the files it was given,
// and the autosave of this desktop's unsaved work.

#include "app/single_instance.h"

#include <QString>
#include <QStringList>

class TFormMain;

namespace lumicue {

// HandedOver: the files went to the running one and this process ends. Otherwise this
// process goes on, as the desktop's Lumicue or, Alone, without the lock.
SingleInstance::Start becomeTheOnlyInstance(SingleInstance& instance, const QStringList& files);

// Files handed over by a later start open as a drop would, with the window in front.
void takeHandOvers(SingleInstance& instance, TFormMain& form);

// Autosaves to this desktop's file from now on, bringing back what a crash or exit left; a
// start without the lock autosaves nothing and says so.
void startWorkSafety(TFormMain& form, const QString& sessionKey,
                     const SingleInstance::Start& start);

} // namespace lumicue
