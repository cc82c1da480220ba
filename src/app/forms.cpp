#include "app/forms.h"

#include "app/form_main.h"
#include "cues/form_cut.h"
#include "cues/form_save.h"
#include "delivery/form_list.h"
#include "display/form_display.h"
#include "playback/form_shift.h"

TFormMain* FormMain = nullptr;
TFormCut* FormCut = nullptr;
TFormList* FormList = nullptr;
TFormSave* FormSave = nullptr;
TFormDisplay* FormDisplay = nullptr;
TFormShift* FormShift = nullptr;

void CreateForms(lumicue::platform::Platform& platform, lumicue::AppDialogs& dialogs) {
    FormMain = new TFormMain(platform, dialogs);
    FormMain->FormCreate();
    FormCut = new TFormCut();
    FormList = new TFormList();
    // Owned by the always-on-top main window, so they open above it, never behind.
    FormSave = new TFormSave(FormMain);
    FormDisplay = new TFormDisplay(platform);
    FormDisplay->Observe(FormMain->showState);
    // The panel's buttons are requests the main window's clock takes at its next tick.
    QObject::connect(FormDisplay, &TFormDisplay::commandAsked, FormMain,
                     [](lumicue::Command c) { FormMain->commands().request(c); });
    FormShift = new TFormShift(FormMain);
}

void DestroyForms() {
    delete FormShift;
    FormShift = nullptr;
    delete FormDisplay;
    FormDisplay = nullptr;
    delete FormSave;
    FormSave = nullptr;
    delete FormList;
    FormList = nullptr;
    delete FormCut;
    FormCut = nullptr;
    delete FormMain;
    FormMain = nullptr;
}
