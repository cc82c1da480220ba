#include "show/fired_line.h"

#include "playback/playback_clock.h"

namespace lumicue {

FiredLineFate fateOfFiredRow(const CueRow& row, bool skip, ShowState::Target target, bool outputOn,
                             bool outputStopped) {
    using Delivery = ShowState::Delivery;
    if (skip)
        return {};
    if (shouldSendFiredRow(row, false, target == ShowState::Target::Chosen, outputOn))
        return {Delivery::Pending, {}};
    if (!shouldSendFiredRow(row, false, true, true))
        return {}; // a display-only row
    if (target == ShowState::Target::Lost)
        return {Delivery::Missed, QStringLiteral("送信先のウィンドウが閉じられました")};
    if (outputStopped)
        return {Delivery::Missed, QStringLiteral("入力欄に行が残っているため出力停止中")};
    return {};
}

} // namespace lumicue
