/*
 * Reads an overlay port from text and from the command line. overlayPortFromText accepts one to
 * five ASCII digits whose value is 1 to 65535. parseOverlayPortOption scans the arguments after
 * the program name up to "--" and takes the value in either the "=" form or the separate-argument
 * form; each later occurrence overwrites the earlier result, error included.
 */
#include "overlay/overlay_port_option.h"

namespace lumicue {

std::optional<int> overlayPortFromText(const QString& text) {
    // Example: "99999" passes the length and digit checks and fails the range check; "+80" fails
    // the digit check although toInt would take it.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Leading zeros pass: "00080" gives 80.
    const int value = text.toInt();
    if (value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

OverlayPortOption parseOverlayPortOption(const QStringList& arguments) {
    const QLatin1String prefix("--overlay-port=");
    OverlayPortOption result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break; // file names from here on
        QString value;
        if (argument == QLatin1String("--overlay-port")) {
            // The value as the next argument, as --backend takes it.
            value = i + 1 < arguments.size() ? arguments[++i] : QString();
        } else if (argument.startsWith(prefix)) {
            value = argument.mid(prefix.size());
        } else {
            continue;
        }
        // A later valid occurrence clears an earlier error, and a later bad one clears an earlier
        // port.
        result.port = overlayPortFromText(value);
        // left(20) caps how much of a bad value goes into the message.
        result.error = result.port ? QString()
                                   : QStringLiteral("--overlay-port のポート番号「%1」は使えません"
                                                    "（1～65535 の数字）。")
                                         .arg(value.left(20));
    }
    return result;
}

} // namespace lumicue
