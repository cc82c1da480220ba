#pragma once
// "lumicue --action=NAME": a second start hands one command to the running Lumicue over the
// single-instance socket and waits for its answer. One JSON line each way:
//   {"action":"one-touch"}            the request
//   {"done":true} / {"done":false,"reason":"…"}   the answer, once it was carried out or refused

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumicue {

struct ActionOption {
    bool given = false;
    QString name; // as written; may be no command at all
};

// The last --action=NAME or --action NAME among the arguments (the program name first).
ActionOption actionOption(const QStringList& arguments);

enum class Command;

// The commands the ways in from outside (keys, --action, the remote control) may give.
bool isOutsideCommand(Command c);
// A name of such a command.
bool isActionName(const QString& name);

QByteArray actionRequestLine(const QString& name);
// The command named by a request line; nothing for any other line (a file hand-over).
std::optional<QString> actionFromRequestLine(const QByteArray& line);

struct ActionAnswer {
    bool done = false;
    QString reason;
};
QByteArray actionAnswerLine(const ActionAnswer& answer);
// Nothing for a line that is no answer (a Lumicue too old to know actions says "ok").
std::optional<ActionAnswer> actionAnswerFromLine(const QByteArray& line);

enum class ActionOutcome {
    Done,
    Refused,    // the running one answered why not
    NotRunning, // no Lumicue on this desktop
    NoAnswer,   // it took the request but did not answer in time, or answered nonsense
    Unknown,    // NAME is no command
};

// The one line the command line prints (empty for Done), in Japanese.
QString actionMessage(ActionOutcome outcome, const QString& name, const QString& reason = {});
// 0 for Done, 1 otherwise.
int actionExitCode(ActionOutcome outcome);

} // namespace lumicue
