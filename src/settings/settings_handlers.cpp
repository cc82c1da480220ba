#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::LoadSettings() {}
void TFormMain::LoadGuidanceTexts() {}
void TFormMain::LoadPhraseFile() {}
void TFormMain::FormClose() {}
QString TFormMain::MakeIniFileName(const QString& extension) { return extension; }
