#include "app/startup.h"

#include "app/form_main.h"
#include "app/single_instance.h"
#include "app/work_keeper.h"
#include "cues/autosave_file.h"
#include "settings/session_key.h"

#include <QMessageBox>

namespace lumicue {

bool becomeTheOnlyInstance(SingleInstance& instance, const QStringList& files) {
    if (instance.claim())
        return true;
    if (!instance.handOver(files))
        QMessageBox::information(nullptr, QStringLiteral("ルミキュー"),
                                 QStringLiteral("ルミキューはこのデスクトップですでに起動して"
                                                "います。そちらをお使いください。"));
    return false;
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

void startWorkSafety(TFormMain& form, const QString& sessionKey) {
    form.work().startAutosave(autosaveFilePath(stateFolder(), sessionKey));
}

} // namespace lumicue
