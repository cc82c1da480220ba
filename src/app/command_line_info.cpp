#include "app/command_line_info.h"

#include "lumicue_version.h"

namespace lumicue {

QString programHelpText() {
    return QStringLiteral(
        "Usage: lumicue [options] [FILE]\n"
        "Sends song lyrics line by line into another application's window: each line goes to\n"
        "the clipboard, the target window is raised and Ctrl+V pressed, then TAB and Enter as\n"
        "chosen; by hand (\"ワンタッチ\") or on the clock of a timed script.\n"
        "\n"
        "FILE is a script or LRC file, opened as if dropped on the window.\n"
        "\n"
        "Options:\n"
        "  --backend=NAME       Deliver through \"wayland\" or \"x11\"; \"auto\" (the default)\n"
        "                       takes Wayland where the compositor offers a route, else X11.\n"
        "                       Overrides Backend= in the settings file's [Platform] section.\n"
        "  --overlay-port=PORT  Switch the overlay page's local server on, on PORT.\n"
        "  --action=NAME        Have the running Lumicue carry out one command (one-touch,\n"
        "                       copy, clock, start, slower, faster, tempo-down, tempo-up,\n"
        "                       output, output-on, output-off, acknowledge, next-song,\n"
        "                       previous-song) and exit: 0 once done, 1 with the reason.\n"
        "  -h, --help           Show this help and exit.\n"
        "  -v, --version        Show the version and exit.\n"
        "\n"
        "The settings file lumicue_<user>.INI, the guidance file lumicue.info and the phrase\n"
        "file lumicue.def live in $XDG_CONFIG_HOME/lumicue/ (usually ~/.config/lumicue/) for an\n"
        "installed program, beside the program for a copy run from a folder its user can write.\n"
        "lumicue-script checks and converts scripts from the command line.\n");
}

QString programVersionText() {
    return QStringLiteral("lumicue " LUMICUE_FILE_VERSION "\n");
}

std::optional<QString> informationRequested(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break; // what follows are file names
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return programHelpText();
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            return programVersionText();
    }
    return std::nullopt;
}

} // namespace lumicue
