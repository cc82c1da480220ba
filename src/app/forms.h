#pragma once
// The six windows, created once at start in this order and kept for the whole run.

class TFormMain;
class TFormCut;
class TFormList;
class TFormSave;
class TFormDisplay;
class TFormShift;

namespace lumicue {
class AppDialogs;
namespace platform {
class Platform;
}
} // namespace lumicue

extern TFormMain* FormMain;
extern TFormCut* FormCut;
extern TFormList* FormList;
extern TFormSave* FormSave;
extern TFormDisplay* FormDisplay;
extern TFormShift* FormShift;

// Creates the six windows in order; creating the main window runs FormCreate.
void CreateForms(lumicue::platform::Platform& platform, lumicue::AppDialogs& dialogs);
// Destroys them in reverse order and clears the instances.
void DestroyForms();
