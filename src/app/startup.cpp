#include "app/startup.h"

#include "app/form_main.h"
#include "app/single_instance.h"
#include "app/work_keeper.h"
#include "cues/autosave_file.h"
#include "settings/session_key.h"

namespace lumicue {

SingleInstance::Start becomeTheOnlyInstance(SingleInstance& instance, const QStringList& files) {
    return instance.start(files);
}

void takeHandOvers(SingleInstance& instance, TFormMain& form) {
    QObject::connect(&instance, &SingleInstance::handedOver, &form,
                     [&form](const QStringList& files) {
                         if (form.isMinimized())
                             form.showNormal();
                         form.raise();
                         form.activateWindow();
                         form.ReceiveDropFiles(files);
                     });
}

void startWorkSafety(TFormMain& form, const QString& sessionKey,
                     const SingleInstance::Start& start) {
    // Without the lock another copy may write the same autosave: this one writes none.
    if (start.role == SingleInstance::Role::Alone)
        form.work().showAutosaveOff(start.notice);
    else
        form.work().startAutosave(autosaveFilePath(stateFolder(), sessionKey));
}

} // namespace lumicue
