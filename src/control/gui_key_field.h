#pragma once
// The field a hotkey is set in: Qt's QKeySequenceEdit where the Qt build has it, else a line
// edit that takes one key with its modifiers the same way (the Windows Qt is built without
// that widget).

#include <QtWidgets/qtwidgetsglobal.h>

#if QT_CONFIG(keysequenceedit)
#include <QKeySequenceEdit>
namespace lumicue {
using KeyField = QKeySequenceEdit;
} // namespace lumicue
#else
#include "control/gui_key_capture.h"
namespace lumicue {
using KeyField = KeyCaptureEdit;
} // namespace lumicue
#endif
