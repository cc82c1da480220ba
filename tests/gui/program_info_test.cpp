// What the program answers before it opens a window: --help, --version; and its window icon.

#include "app/command_line_info.h"
#include "app/program_icon.h"
#include "lumicue_version.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// One argument list and what informationRequested must return for it: a text to print, or nullopt
// when the program should start normally.
struct InfoCase {
    QStringList arguments;
    std::optional<QString> expected;
};

TEST(ProgramInfo, HelpAndVersionAreAnsweredOthersStartTheProgram) {
    const QString help = programHelpText();
    const QString version = programVersionText();
    // A help or version option counts anywhere before "--", even after a file name or another
    // option. An option that only shares a prefix, such as "--helpful", does not count.
    const InfoCase cases[] = {
        {{}, std::nullopt},
        {{"--help"}, help},
        {{"-h"}, help},
        {{"--version"}, version},
        {{"-v"}, version},
        {{"song.lrc"}, std::nullopt},
        {{"song.lrc", "--version"}, version},
        {{"--backend=x11", "--help"}, help},
        {{"--overlay-port=8765"}, std::nullopt},
        // After "--" a name is a file, even one that looks like an option.
        {{"--", "--help"}, std::nullopt},
        {{"--helpful"}, std::nullopt},
    };
    // The joined arguments go into the failure message, so a failing case names itself.
    for (const InfoCase& c : cases)
        EXPECT_EQ(informationRequested(c.arguments), c.expected)
            << c.arguments.join(' ').toStdString();
}

TEST(ProgramInfo, TextsNameTheProgramItsVersionAndItsFileArgument) {
    // LUMICUE_FILE_VERSION is a string literal, pasted between "lumicue " and the newline at
    // compile time.
    EXPECT_EQ(programVersionText(), QStringLiteral("lumicue " LUMICUE_FILE_VERSION "\n"));
    EXPECT_TRUE(programHelpText().startsWith(QStringLiteral("Usage: lumicue [options] [FILE]\n")));
    EXPECT_TRUE(programHelpText().endsWith('\n'));
}

// The built program answers without any display: no X, no Wayland, no platform asked for.
TEST(ProgramInfo, BuiltProgramPrintsAndExitsWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child starts with no display named and no platform plugin chosen.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const std::pair<const char*, QString> runs[] = {
        {"--version", programVersionText()},
        {"--help", programHelpText()},
    };
    // The expected texts come from the in-process functions, so the built binary and the library
    // must agree byte for byte.
    for (const auto& [option, expected] : runs) {
        QProcess lumicue;
        lumicue.setProcessEnvironment(env);
        lumicue.start(QStringLiteral(LUMICUE_BIN), {QString::fromLatin1(option)});
        // The limit is 20 seconds. ASSERT ends the test here if the process hangs, because the
        // output checks that follow would say nothing.
        ASSERT_TRUE(lumicue.waitForFinished(20000)) << option;
        EXPECT_EQ(lumicue.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(lumicue.exitCode(), 0) << option;
        EXPECT_EQ(QString::fromUtf8(lumicue.readAllStandardOutput()), expected) << option;
        // Nothing at all may reach stderr, not even a warning.
        EXPECT_EQ(lumicue.readAllStandardError(), QByteArray()) << option;
    }
}

TEST(ProgramInfo, WindowIconHasTheHicolorSizes) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // These are the usual square hicolor sizes. Each missing size is reported with its side
    // length.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    // Asking for 256×256 and then checking the image size shows that a full-size pixmap exists,
    // not a smaller one.
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(large.size(), QSize(256, 256));
    // Drawn, not blank: the middle of the icon is opaque.
    EXPECT_EQ(qAlpha(large.pixel(128, 128)), 255);
}

} // namespace
