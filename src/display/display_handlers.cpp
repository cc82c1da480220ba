#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::Btn_OutClick() {}
