#include "commands.h"

#include "cues/native_file_name.h"
#include "platform/standard_streams.h"

#include <QCoreApplication>

namespace {

struct Command {
    const CommandSpec& spec;
    int (*run)(const ScriptOptions&);
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    installToolTranslations(app);
    // The same UTF-8 bytes on every system, so the output compares and pipes alike.
    lumicue::platform::useBinaryStandardStreams();
#ifdef Q_OS_WIN
    QStringList args = app.arguments(); // from the UTF-16 command line: exact
    args.removeFirst();
#else
    // File names exactly as given: app.arguments() would turn bytes that are not UTF-8 into
    // U+FFFD, and the file would not open.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(lumicue::fileNameFromNative(QByteArray(argv[i])));
#endif
    if (args.isEmpty()) {
        writeError(programUsageLine());
        return kExitUsage;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return writeStdout(programHelpText()) ? 0 : 1;
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return writeStdout(versionLine()) ? 0 : 1;
    const Command commands[] = {
        {kShowCommand, runShow},
        {kCheckCommand, runCheck},
        {kConvertCommand, runConvert},
    };
    for (const Command& command : commands) {
        if (first != command.spec.name)
            continue;
        auto parsed = parseCommandArguments(command.spec, args);
        if (const int* status = std::get_if<int>(&parsed))
            return *status;
        return command.run(std::get<ScriptOptions>(parsed));
    }
    writeError(QCoreApplication::translate("LumicueScript", "unknown command '%1'; %2")
                   .arg(first, programUsageLine()));
    return kExitUsage;
}
