#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::Btn_SelClick() {}
bool TFormMain::SendText(const QString&) { return false; }
bool TFormMain::SendTextTime(const QString&) { return false; }
void TFormMain::SetForegroundWindowEx(lumicue::platform::WindowHandle) {}
void TFormMain::Btn_OneClick() {}
void TFormMain::Btn_CopyClick() {}
void TFormMain::Btn_CountClick() {}
void TFormMain::Btn_AnClick() {}
void TFormMain::Btn_An2Click() {}
void TFormMain::Btn_StartClick() {}
void TFormMain::PanelOutClick() {}
void TFormMain::Timer2Timer() {}
void TFormMain::UpdateOutputPanels() {}
