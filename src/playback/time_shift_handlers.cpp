#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::mnTimeMinusClick() {}
void TFormMain::mnTimePlusClick() {}
void TFormMain::mnAllTimeShiftClick() {}
