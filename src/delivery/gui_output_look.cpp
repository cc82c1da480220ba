#include "delivery/gui_output_look.h"

#include "app/clickable_panel.h"
#include "show/show_state.h"

#include <QColor>
#include <algorithm>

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
    // A short mark keeps the caption within the narrow panel; the tip says what it means and
    // holds the whole count.
    const auto mark = [](int lines) {
        return lines > kMaxMissedMark ? QStringLiteral(" ×%1+").arg(kMaxMissedMark)
                                      : QStringLiteral(" ×%1").arg(lines);
    };
    if (missedLines > 0)
        caption += mark(missedLines);
    // Wide enough for the longest caption, so a layout short of room never cuts one off.
    const int frame = panel->width() - panel->contentsRect().width() + 2 * panel->margin();
    int widest = 0;
    for (const QString& word : {QStringLiteral("出力"), QStringLiteral("表示")})
        widest = std::max(widest, panel->fontMetrics().horizontalAdvance(word + mark(1000)));
    panel->setMinimumWidth(std::max(panel->minimumWidth(), widest + frame));
    panel->setText(caption);
    panel->setToolTip(
        missedLines > 0
            ? QStringLiteral("未送信の行が%1行あります（右クリックで確認済み）").arg(missedLines)
            : QString());
}

} // namespace lumicue
