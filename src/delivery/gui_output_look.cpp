#include "delivery/gui_output_look.h"

#include "app/clickable_panel.h"
#include "show/show_state.h"

#include <QColor>

namespace lumicue {

OutputLook outputLookOf(const ShowState& show) {
    if (show.choosingTarget() || show.target() != ShowState::Target::Chosen)
        return OutputLook::NoTarget;
    return show.outputOn() ? OutputLook::OutputOn : OutputLook::OutputOff;
}

void applyOutputLook(ClickablePanel* panel, OutputLook look, int missedLines) {
    if (!panel)
        return;
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0);
    QString caption = QStringLiteral("表示");
    switch (look) {
    case OutputLook::NoTarget:
        panel->setColors(white, black);
        break;
    case OutputLook::OutputOn:
        caption = QStringLiteral("出力");
        panel->setColors(red, white);
        break;
    case OutputLook::OutputOff:
        panel->setColors(white, red);
        break;
    }
    // A short mark keeps the caption within the narrow panel; the tip says what it means.
    if (missedLines > 0)
        caption += QStringLiteral(" ×%1").arg(missedLines);
    panel->setText(caption);
    panel->setToolTip(
        missedLines > 0
            ? QStringLiteral("未送信の行が%1行あります（右クリックで確認済み）").arg(missedLines)
            : QString());
}

} // namespace lumicue
