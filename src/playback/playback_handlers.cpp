#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::Timer1Timer() {}
void TFormMain::PanelTimeClick() {}
void TFormMain::ButtonStartClick() {}
void TFormMain::ButtonTimeSetClick() {}
void TFormMain::Btn_SlowClick() {}
void TFormMain::Btn_FastClick() {}
void TFormMain::Btn_TempoDownClick() {}
void TFormMain::Btn_TempoUpClick() {}
