#include "app/form_main.h"

// Placeholder bodies until this subsystem lands.

void TFormMain::BtnSaveClick() {}
void TFormMain::Btn_EditClick() {}
void TFormMain::ListView1DblClick() {}
void TFormMain::mnEditClick() {}
void TFormMain::mnTimeSetClick() {}
void TFormMain::mnTimeClearClick() {}
void TFormMain::mnEndmarkClick() {}
void TFormMain::mnDispModeClick() {}
void TFormMain::mnWrtModeClick() {}
void TFormMain::mnAllDispClick() {}
void TFormMain::mnAllWrtClick() {}
