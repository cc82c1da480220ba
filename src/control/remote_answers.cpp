/*
 * Builds the remote control's replies as one compact JSON object per answer, each ended by a
 * newline. The state answer reads ShowState's accessors at the moment of the call.
 */
#include "control/remote_answers.h"

#include "show/show_state.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumicue {

namespace {

QByteArray compact(const QJsonObject& object) {
    // Compact JSON holds no line breaks, so with the added newline each answer is exactly one
    // line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString targetName(ShowState::Target target) {
    switch (target) {
    case ShowState::Target::Chosen:
        return QStringLiteral("chosen");
    case ShowState::Target::Lost:
        return QStringLiteral("lost");
    case ShowState::Target::None:
        break;
    }
    // None, and any value the switch does not name, falls through to "none".
    return QStringLiteral("none");
}

} // namespace

QByteArray remoteCommandAnswer(const QString& command, bool done, const QString& reason) {
    QJsonObject object{{QStringLiteral("command"), command}, {QStringLiteral("done"), done}};
    // The reason key appears only on a failure; a done answer carries none even when a reason is
    // passed.
    if (!done)
        object.insert(QStringLiteral("reason"), reason);
    return compact(object);
}

QByteArray remoteErrorAnswer(const QString& error) {
    return compact(QJsonObject{{QStringLiteral("error"), error}});
}

// These key names are what clients read; renaming one changes the answer for every client.
QByteArray remoteStateAnswer(const ShowState& show) {
    return compact(QJsonObject{
        {QStringLiteral("row"), show.currentRow()},
        {QStringLiteral("previous"), show.previousLine()},
        {QStringLiteral("current"), show.currentLine()},
        {QStringLiteral("next"), show.nextLine()},
        {QStringLiteral("sent"), show.currentSent()},
        {QStringLiteral("playing"), show.playing()},
        {QStringLiteral("clockMs"), static_cast<double>(show.clockMs())},
        {QStringLiteral("target"), targetName(show.target())},
        {QStringLiteral("outputOn"), show.outputOn()},
        {QStringLiteral("missedLines"), show.missedLines()},
        {QStringLiteral("alarm"), show.alarm()},
        {QStringLiteral("waitingFor"), show.waitingFor()},
        {QStringLiteral("song"), show.songTitle()},
        {QStringLiteral("nextSong"), show.nextSongTitle()},
    });
}

} // namespace lumicue
