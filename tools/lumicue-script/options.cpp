#include "options.h"

#include "app/qt_translations.h"
#include "lumicue_version.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QTranslator>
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

int usageError(const QString& message) {
    writeError(message +
               QCoreApplication::translate("LumicueScript", " (see lumicue-script --help)"));
    return kExitUsage;
}

// QCommandLineParser starts its text with a usage line naming the program by its full path;
// ours names the command as it is typed.
QString commandHelpText(const CommandSpec& spec, const QCommandLineParser& parser) {
    QString generated = parser.helpText();
    generated.remove(0, generated.indexOf(u'\n') + 1);
    return QCoreApplication::translate("LumicueScript", "Usage: lumicue-script %1 [options] %2\n")
               .arg(spec.name, spec.arguments) +
           generated + u'\n' + QCoreApplication::translate("LumicueScript", spec.exitStatus);
}

bool writeBytes(std::FILE* stream, const QByteArray& bytes) {
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

} // namespace

std::variant<ScriptOptions, int> parseCommandArguments(const CommandSpec& spec,
                                                       const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("LumicueScript", spec.summary));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("LumicueScript", "Show this help and exit."));
    const QCommandLineOption encoding(
        QStringLiteral("encoding"),
        QCoreApplication::translate("LumicueScript",
                                    "Decode the file as unicode (UTF-16LE), utf8 or shift-jis "
                                    "(code page 932), as the open dialog offers. Without it the "
                                    "byte-order mark decides, else UTF-8. A .lrc file is read as "
                                    "LRC: byte-order mark, else UTF-8, else this encoding."),
        QStringLiteral("name"));
    const QCommandLineOption limit(
        QStringLiteral("limit"),
        QCoreApplication::translate("LumicueScript",
                                    "The text of the 文字数 box: the line limit (default 45; 46 "
                                    "when not a number)."),
        QStringLiteral("text"), QStringLiteral("45"));
    parser.addOption(help);
    parser.addOption(encoding);
    if (spec.acceptLimit)
        parser.addOption(limit);
    for (const QString& name : spec.arguments.split(u' '))
        parser.addPositionalArgument(
            name, name == QLatin1String("OUT")
                      ? QCoreApplication::translate("LumicueScript", "The file to write.")
                      : QCoreApplication::translate("LumicueScript", "The script file to read."));

    // The parser wants the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("lumicue-script")} + args))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        if (!writeStdout(commandHelpText(spec, parser)))
            return 1;
        return 0;
    }
    ScriptOptions options;
    if (parser.isSet(encoding)) {
        const QString name = parser.value(encoding);
        options.encoding = encodingFromName(name);
        if (!options.encoding)
            return usageError(
                QCoreApplication::translate("LumicueScript",
                                            "unknown encoding '%1' (unicode, utf8 or shift-jis)")
                    .arg(name));
    }
    if (spec.acceptLimit)
        options.limitText = parser.value(limit);
    options.files = parser.positionalArguments();
    if (options.files.size() != spec.fileCount)
        return usageError(QCoreApplication::translate("LumicueScript", "%1 needs %2")
                              .arg(spec.name, QString(spec.arguments)
                                                  .replace(u' ', QCoreApplication::translate(
                                                                     "LumicueScript", " and "))));
    return options;
}

QString programUsageLine() {
    return QCoreApplication::translate(
        "LumicueScript", "usage: lumicue-script show|check|convert [options] FILE...");
}

QString programHelpText() {
    return QCoreApplication::translate(
        "LumicueScript",
        "Usage: lumicue-script COMMAND [options] FILE...\n"
        "Checks and converts Lumicue scripts with the program's own reading and saving.\n"
        "\n"
        "Commands:\n"
        "  show FILE       Print the cue list \"準備完了\" would make of FILE, one row per line.\n"
        "  check FILE      Warn about lines that would go wrong on stage; for a setlist\n"
        "                  (.m3u8, .m3u) in every song it names.\n"
        "  convert IN OUT  Write IN as \"保存\" writes a cue list (UTF-16LE, CR LF; UTF-8 LRC\n"
        "                  when OUT ends in .lrc).\n"
        "A FILE or IN ending in .lrc is read as LRC lyrics and converted into a script.\n"
        "\n"
        "Options:\n"
        "  -h, --help      Show this help and exit; \"lumicue-script COMMAND --help\" shows a\n"
        "                  command's options.\n"
        "  -v, --version   Show the version and exit.\n"
        "\n"
        "Exit status 2 means bad usage; each command's help gives its other exit codes.\n");
}

QString versionLine() {
    return QStringLiteral("lumicue-script " LUMICUE_FILE_VERSION "\n");
}

std::optional<lumicue::ScriptFileText>
readScriptForTool(const QString& path, const ScriptOptions& options, bool* changed) {
    // Without a choice the command reads as a drop does, with UTF-8 as the fallback on every
    // system, so its answer does not depend on the machine it runs on. The text is the one
    // "読込み" puts into the memo.
    const auto encoding = options.encoding.value_or(lumicue::TextEncoding::ByteOrderMarkElseUtf8);
    auto result = lumicue::readScriptOrLrcFile(path, encoding);
    if (auto* failure = std::get_if<lumicue::ReadError>(&result)) {
        writeError(failure->message);
        return std::nullopt;
    }
    auto& read = std::get<lumicue::ScriptFileText>(result);
    if (changed)
        *changed = !read.notice.isEmpty();
    if (!read.notice.isEmpty())
        writeError(path + QStringLiteral(": ") + read.notice);
    return std::move(read);
}

bool writeStdout(const QString& text) {
    if (writeBytes(stdout, text.toUtf8()))
        return true;
    writeError(
        QCoreApplication::translate("LumicueScript", "standard output could not be written"));
    return false;
}

void writeError(const QString& message) {
    // One line: the user-facing messages may carry a second line with the system's reason.
    QString line = message;
    line.replace(QLatin1String("\r\n"), QLatin1String(": "));
    line.replace(u'\n', QLatin1String(": "));
    line.replace(u'\r', QLatin1String(": "));
    writeBytes(stderr, (QStringLiteral("lumicue-script: ") + line + u'\n').toUtf8());
}

namespace {

QLocale messageLocale() {
#ifdef Q_OS_WIN
    // As the gettext ports for Windows do: the POSIX variables, when set, choose the language of
    // a command-line program's messages (Qt reads them on Unix itself).
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name).section(u'.', 0, 0);
        if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
            return QLocale::c();
        if (!value.isEmpty())
            return QLocale(value);
    }
#endif
    return QLocale();
}

} // namespace

void installToolTranslations(QCoreApplication& app) {
    const QLocale locale = messageLocale();
    // Built in by qt_add_translations; English, the source language, has none.
    auto* own = new QTranslator(&app);
    if (own->load(locale, QStringLiteral("lumicue-script"), QStringLiteral("_"),
                  QStringLiteral(":/i18n")) &&
        QCoreApplication::installTranslator(own))
        // The option parser's own texts ("Options:", "Unknown option") from Qt's.
        lumicue::installQtTranslations(app, locale);
    else
        delete own;
}
