/*
 * Parses the --action option of a second start, builds and reads the one-line JSON request and
 * answer passed over the single-instance socket, and turns an outcome into the printed message and
 * exit code. Each line is compact JSON ended by a newline, and the readers trim a line before
 * parsing it. Restart is kept out by isOutsideCommand, and the unknown-name message lists exactly
 * the names that pass that same filter.
 */
#include "control/action_handover.h"

#include "show/show_commands.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumicue {

ActionOption actionOption(const QStringList& arguments) {
    ActionOption option;
    const QString flag = QStringLiteral("--action");
    // Starts at 1 to skip the program name; each match overwrites the one before, so "--action=a
    // --action b" gives b.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // What follows "--" is not an option, so an --action there is not read.
        if (arg == QStringLiteral("--"))
            break;
        if (arg.startsWith(flag + u'=')) {
            // mid skips the flag and its '=': "--action=" alone still counts as given, with an
            // empty name.
            option = {true, arg.mid(flag.size() + 1)};
        } else if (arg == flag) {
            // A trailing "--action" with no value also counts as given, with an empty name; ++i
            // keeps the value from being read as a flag.
            option = {true, i + 1 < arguments.size() ? arguments[i + 1] : QString()};
            ++i;
        }
    }
    return option;
}

namespace {

QStringList actionNames() {
    QStringList names;
    for (Command c : allCommands())
        if (isOutsideCommand(c))
            names << commandName(c);
    return names;
}

} // namespace

bool isOutsideCommand(Command c) {
    // 最初から empties the script: one stray button on a Stream Deck must not do that.
    return c != Command::Restart;
}

bool isActionName(const QString& name) {
    const std::optional<Command> c = commandFromName(name);
    return c && isOutsideCommand(*c);
}

QByteArray actionRequestLine(const QString& name) {
    return QJsonDocument(QJsonObject{{QStringLiteral("action"), name}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

std::optional<QString> actionFromRequestLine(const QByteArray& line) {
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("action"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QByteArray actionAnswerLine(const ActionAnswer& answer) {
    QJsonObject object{{QStringLiteral("done"), answer.done}};
    // The reason is written only for a refusal; reading a line without one gives an empty reason.
    if (!answer.done)
        object.insert(QStringLiteral("reason"), answer.reason);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ActionAnswer> actionAnswerFromLine(const QByteArray& line) {
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    const QJsonValue done = doc.object().value(QStringLiteral("done"));
    if (!doc.isObject() || !done.isBool())
        return std::nullopt;
    return ActionAnswer{done.toBool(), doc.object().value(QStringLiteral("reason")).toString()};
}

QString actionMessage(ActionOutcome outcome, const QString& name, const QString& reason) {
    // One line: a line break in the reason would split the message a caller logs.
    QString why = reason.simplified();
    switch (outcome) {
    case ActionOutcome::Done:
        return {};
    case ActionOutcome::Refused:
        if (why.isEmpty())
            why = QStringLiteral("理由は伝えられませんでした");
        return QStringLiteral("「%1」は実行されませんでした：%2").arg(name, why);
    case ActionOutcome::NotRunning:
        return QStringLiteral("ルミキューが起動していないため、「%1」を実行できませんでした。")
            .arg(name);
    case ActionOutcome::NoAnswer:
        return QStringLiteral("ルミキューから「%1」の結果が返ってきませんでした。").arg(name);
    case ActionOutcome::Unknown:
        break;
    }
    // Unknown falls through to here, listing every outside command's name.
    return QStringLiteral("「%1」というコマンドはありません。使えるコマンド：%2")
        .arg(name, actionNames().join(QStringLiteral(", ")));
}

int actionExitCode(ActionOutcome outcome) {
    return outcome == ActionOutcome::Done ? 0 : 1;
}

} // namespace lumicue
