#include "cues/form_cut.h"

TFormCut::TFormCut(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormCut"));
    setWindowTitle(QStringLiteral("分割指定"));
}
