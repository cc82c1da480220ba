#include "cues/form_save.h"

TFormSave::TFormSave(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormSave"));
    setWindowTitle(QStringLiteral("ファイル保存"));
}
