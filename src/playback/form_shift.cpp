#include "playback/form_shift.h"

TFormShift::TFormShift(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormShift"));
    setWindowTitle(QStringLiteral("一括シフト"));
}
