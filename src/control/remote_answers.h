#pragma once
// What the remote control answers, as small JSON objects: a command's outcome and the show
// state a Stream Deck button shows.

#include <QByteArray>
#include <QString>

namespace lumicue {

class ShowState;

// {"command":"one-touch","done":true} or {"command":…,"done":false,"reason":"…"}.
QByteArray remoteCommandAnswer(const QString& command, bool done, const QString& reason);
// {"error":"…"} for a refused request.
QByteArray remoteErrorAnswer(const QString& error);
// The show as the panels show it: row, previous, current, next, sent, playing, clockMs,
// target ("none", "chosen", "lost"), outputOn, missedLines, alarm, waitingFor, and the
// setlist's song and nextSong ("" without a setlist).
QByteArray remoteStateAnswer(const ShowState& show);

} // namespace lumicue
