#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::ComboBox1Change() {}
void TFormMain::ComboBox2Change() {}
void TFormMain::ButtonSendKaoClick() {}
