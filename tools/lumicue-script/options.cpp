#include "options.h"

#include <cstdio>

namespace {

std::optional<lumicue::TextEncoding> encodingFromName(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("unicode"))
        return lumicue::TextEncoding::Utf16LE;
    if (n == QLatin1String("utf8"))
        return lumicue::TextEncoding::Utf8;
    if (n == QLatin1String("shift-jis"))
        return lumicue::TextEncoding::ShiftJis;
    return std::nullopt;
}

} // namespace

std::optional<ScriptOptions> parseScriptOptions(const QStringList& args, QString& error,
                                                bool acceptLimit) {
    ScriptOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            value = arg.section(u'=', 1);
            arg = arg.section(u'=', 0, 0);
            hasValue = true;
        }
        const bool isEncoding = arg == QLatin1String("--encoding");
        const bool isLimit = acceptLimit && arg == QLatin1String("--limit");
        if (isEncoding || isLimit) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = QStringLiteral("%1 needs a value").arg(arg);
                    return std::nullopt;
                }
                value = args[++i];
            }
            if (isLimit) {
                options.limitText = value;
                continue;
            }
            options.encoding = encodingFromName(value);
            if (!options.encoding) {
                error =
                    QStringLiteral("unknown encoding '%1' (unicode, utf8 or shift-jis)").arg(value);
                return std::nullopt;
            }
            continue;
        }
        if (arg == QLatin1String("--")) {
            options.files += args.mid(i + 1);
            break;
        }
        if (arg.startsWith(u'-') && arg.size() > 1) {
            error = QStringLiteral("unknown option '%1'").arg(args[i]);
            return std::nullopt;
        }
        options.files.append(args[i]);
    }
    return options;
}

std::optional<QString> readScriptForTool(const QString& path, const ScriptOptions& options) {
    // Without a choice the command reads as a drop does, with UTF-8 as the fallback on every
    // system, so its answer does not depend on the machine it runs on.
    const auto encoding = options.encoding.value_or(lumicue::TextEncoding::ByteOrderMarkElseUtf8);
    auto result = lumicue::readScriptFile(path, encoding);
    if (auto* failure = std::get_if<lumicue::ReadError>(&result)) {
        writeError(failure->message);
        return std::nullopt;
    }
    return std::get<QString>(std::move(result));
}

void writeStdout(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void writeError(const QString& message) {
    // One line: the user-facing messages may carry a second line with the system's reason.
    QString line = message;
    line.replace(QLatin1String("\r\n"), QLatin1String(": "));
    line.replace(u'\n', QLatin1String(": "));
    line.replace(u'\r', QLatin1String(": "));
    const QByteArray bytes = (QStringLiteral("lumicue-script: ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}
