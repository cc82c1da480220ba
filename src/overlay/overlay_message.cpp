/*
 * Turns the show state into what the overlay page shows and serializes it. overlayViewOf copies
 * the row, the delivery and clock flags, the title and the three lines, blanking any line that is
 * the end mark. Flags record whether the current or next row is that mark. overlayMessage writes
 * every field under a fixed key with "type" set to "state"; the server calls the two in sequence
 * for each push.
 */
#include "overlay/overlay_message.h"

#include "show/show_state.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumicue {

namespace {

// The end mark's text: it stops the clock and is never shown as a line.
bool isEndMark(const QString& text) {
    // Exact match only: "@@" or "@ " with a trailing space is treated as an ordinary line.
    return text == QLatin1String("@");
}

} // namespace

OverlayView overlayViewOf(const ShowState& show) {
    OverlayView view;
    view.row = show.currentRow();
    view.sent = show.currentSent();
    // Only the Missed delivery sets this; every other delivery value leaves it false.
    view.missed = show.currentDelivery() == ShowState::Delivery::Missed;
    view.playing = show.playing();
    view.currentIsEnd = isEndMark(show.currentLine());
    view.nextIsEnd = isEndMark(show.nextLine());
    // The previous row has no end-mark flag of its own, so an end mark there simply becomes "".
    view.previous = isEndMark(show.previousLine()) ? QString() : show.previousLine();
    view.current = view.currentIsEnd ? QString() : show.currentLine();
    view.next = view.nextIsEnd ? QString() : show.nextLine();
    view.title = show.songTitle();
    return view;
}

QByteArray overlayMessage(const OverlayView& view) {
    const QJsonObject o{
        {QStringLiteral("type"), QStringLiteral("state")},
        {QStringLiteral("previous"), view.previous},
        {QStringLiteral("current"), view.current},
        {QStringLiteral("next"), view.next},
        {QStringLiteral("row"), view.row},
        {QStringLiteral("sent"), view.sent},
        {QStringLiteral("missed"), view.missed},
        {QStringLiteral("playing"), view.playing},
        {QStringLiteral("nextIsEnd"), view.nextIsEnd},
        {QStringLiteral("currentIsEnd"), view.currentIsEnd},
        {QStringLiteral("title"), view.title},
    };
    // QJsonObject keeps its keys sorted, so the emitted order is alphabetical rather than the
    // order listed above.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace lumicue
