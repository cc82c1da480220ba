#include "display/form_display.h"

TFormDisplay::TFormDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFormDisplay"));
    setWindowTitle(QStringLiteral("パネル"));
}
