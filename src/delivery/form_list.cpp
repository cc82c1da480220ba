#include "delivery/form_list.h"

TFormList::TFormList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormList"));
    setWindowTitle(QStringLiteral("ウィンドウ選択"));
}
