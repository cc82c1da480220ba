#pragma once

class QCoreApplication;
class QLocale;

namespace lumicue {

// Qt's own texts (standard buttons, file dialog, the memo's menu) in the locale's language:
// from a "translations" folder beside the program (the Windows zip), else from Qt's own
// translation folder. Returns true when a translation was installed.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace lumicue
