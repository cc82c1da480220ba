// Writing a cue list as a script file: line shapes, bytes, safe replacement, round trip.
#include "cues/native_file_name.h"
#include "cues/script_file.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "support/cue_rows.h"
#include "support/full_disk.h"
#include "support/print_qstring.h"
#include "support/test_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace lumicue;

namespace {

using lumicue::testing::row;

QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

const QString kDisp = QStringLiteral("表示");

} // namespace

TEST(ScriptLine, ShapeFollowsTimeAndMode) {
    struct Case {
        CueRow row;
        QString line;
    };
    const Case cases[] = {
        {row("00:10.00", "abc"), "[00:10.00]abc"},
        {row("00:10.00", "abc", kDisp), "(00:10.00)abc"},
        {row("", "abc"), "abc"},
        {row("", "abc", kDisp), "abc"},
        {row("99:99.99", "@"), "[99:99.99]@"},
        {row("99:99.99", "次", kDisp), "(99:99.99)次"},
        {row("", ""), ""},
        {row("01:02.03", ""), "[01:02.03]"},
        // A round tag shape at the start of a write-mode text is kept apart from the tag.
        {row("00:10.00", "(00:20)hello"), "[00:10.00] (00:20)hello"},
        {row("00:10.00", "(00:20.50)x"), "[00:10.00] (00:20.50)x"},
        {row("00:10.00", "(00:20)", kDisp), "(00:10.00)(00:20)"},
        {row("00:10.00", "(0:20)x"), "[00:10.00](0:20)x"},
        {row("00:10.00", "[00:20]x"), "[00:10.00][00:20]x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptLineForRow(c.row), c.line) << c.line.toStdString();
}

TEST(ScriptFileBytes, Utf16LeWithMarkAndCrLfAfterEveryLine) {
    const std::vector<CueRow> rows = {row("00:01.00", "a"), row("", ""), row("", "😀")};
    const QByteArray bytes = encodeScriptFile(formatScriptText(rows));
    const QByteArray expected = QByteArray::fromHex("fffe"
                                                    "5b00"
                                                    "3000"
                                                    "3000"
                                                    "3a00"
                                                    "3000"
                                                    "3100"
                                                    "2e00"
                                                    "3000"
                                                    "3000"
                                                    "5d00"
                                                    "6100"
                                                    "0d000a00"
                                                    "0d000a00"
                                                    "3dd8"
                                                    "00de"
                                                    "0d000a00");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    EXPECT_EQ(encodeScriptFile(QString()), QByteArray::fromHex("fffe"));
    // Half characters would make a file that does not open again.
    const QString halves = QString(QChar(0xD83D)) + "a" + QChar(0xDE00) + QChar(0xD83D);
    EXPECT_EQ(encodeScriptFile(halves).toHex(), QByteArray("fffefdff6100fdfffdff"));
}

TEST(TrailingEmptyRows, OnlyTheEmptyTextsAtTheEndGo) {
    struct Case {
        std::vector<CueRow> rows;
        int kept;
    };
    const Case cases[] = {
        {{}, 0},
        {{row("", ""), row("00:01.00", "")}, 0},
        {{row("", "a"), row("", ""), row("", "b")}, 3},
        {{row("", "a"), row("", ""), row("", "b"), row("", ""), row("", ""), row("", "")}, 3},
        // A row counts as empty by its text alone, whatever its time.
        {{row("", "a"), row("00:02.00", "")}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowCountWithoutTrailingEmpty(c.rows), c.kept) << c.rows.size();
}

class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath("script.txt");
        writeBytes(target, oldBytes);
    }
    QTemporaryDir dir;
    QString target;
    const QByteArray oldBytes = QByteArray("\xFF\xFE"
                                           "o\0l\0d\0\r\0\n\0",
                                           12);
    const std::vector<CueRow> rows = {row("00:10.00", "abc"), row("", "def", kDisp)};
};

TEST_F(SafeWrite, ReplacesTheFileWithTheWholeScript) {
    ASSERT_EQ(writeScriptFile(target, rows), std::nullopt);
    EXPECT_EQ(readBytes(target), encodeScriptFile(QStringLiteral("[00:10.00]abc\r\ndef\r\n")));
    EXPECT_EQ(entries(dir.path()), QStringList{"script.txt"});
}

TEST_F(SafeWrite, FollowsALinkToItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shell shortcut on Windows, which no file function "
                    "follows; symbolic links there need privileges users do not have";
#endif
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(writeScriptFile(link, rows), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), encodeScriptFile(formatScriptText(rows)));
}

TEST_F(SafeWrite, FailureLeavesTheOldFileAndNoTemporaryFile) {
    const QString blocker = dir.filePath("not-a-folder");
    writeBytes(blocker, "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QStringList before = entries(dir.path());
    struct Case {
        QString path;
        QString messagePart;
    };
    const Case cases[] = {
        {QString(), "ファイル名が空"},
        {dir.filePath("missing/script.txt"), dir.filePath("missing/script.txt")},
        {blocker + "/script.txt", blocker + "/script.txt"},
        {dir.filePath("folder"), "フォルダー"},
    };
    for (const Case& c : cases) {
        const auto error = writeScriptFile(c.path, rows);
        ASSERT_TRUE(error.has_value()) << c.path.toStdString();
        EXPECT_TRUE(error->contains(c.messagePart)) << error->toStdString();
        EXPECT_EQ(readBytes(target), oldBytes);
        EXPECT_EQ(entries(dir.path()), before) << c.path.toStdString();
        EXPECT_EQ(readBytes(blocker), QByteArray("x"));
    }
}

// POSIX file types, byte names, permission bits and file size limits (not in the Windows
// build).
#ifndef _WIN32
TEST_F(SafeWrite, TargetsThatAreNotRegularFilesAreLeftAlone) {
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString fifoLink = dir.filePath("fifo-link");
    ASSERT_TRUE(QFile::link(dir.filePath("fifo"), fifoLink));
    const QByteArray socketPath = QFile::encodeName(dir.filePath("sock"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const QStringList before = entries(dir.path());
    const auto typeOf = [](const QString& path) {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT
                                                                          : mode_t(0);
    };
    struct Case {
        QString path;
        mode_t type;
    };
    const Case cases[] = {
        {dir.filePath("fifo"), S_IFIFO},
        {fifoLink, S_IFLNK},
        {dir.filePath("sock"), S_IFSOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto error = writeScriptFile(c.path, rows);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QStringLiteral("通常のファイルではない")))
            << error->toStdString();
        EXPECT_EQ(typeOf(c.path), c.type);
        EXPECT_EQ(entries(dir.path()), before);
    }
    EXPECT_EQ(typeOf(dir.filePath("fifo")), mode_t(S_IFIFO));
    ::close(sock);
}

TEST_F(SafeWrite, NameThatIsNotUtf8IsWrittenUnderThatName) {
    // A folder and files named in Shift_JIS, as unpacked from a Windows archive.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x89\xCC";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray fresh = folder + "/\x8E\x8C.txt";
    const QByteArray existing = folder + "/\x8B\xC8.txt";
    const QByteArray link = folder + "/\x83\x8A\x83\x93\x83\x4E";
    const int fd = ::open(existing.constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "old", 3), 3);
    ::close(fd);
    ASSERT_EQ(::symlink(existing.constData(), link.constData()), 0);
    const auto readNative = [](const QByteArray& path) {
        QByteArray bytes;
        const int in = ::open(path.constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; in >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        if (in >= 0)
            ::close(in);
        return bytes;
    };
    const auto countEntries = [&folder]() {
        int count = 0;
        if (DIR* d = ::opendir(folder.constData())) {
            while (const dirent* e = ::readdir(d))
                count += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
            ::closedir(d);
        }
        return count;
    };
    const QByteArray expected = encodeScriptFile(formatScriptText(rows));
    for (const QByteArray& target : {fresh, existing, link}) {
        SCOPED_TRACE(target.toHex().toStdString());
        ASSERT_EQ(writeScriptFile(fileNameFromNative(target), rows), std::nullopt);
        EXPECT_EQ(readNative(target), expected);
    }
    struct stat linkStatus {
    }, existingStatus{};
    ASSERT_EQ(::lstat(link.constData(), &linkStatus), 0);
    EXPECT_TRUE(S_ISLNK(linkStatus.st_mode));
    ASSERT_EQ(::stat(existing.constData(), &existingStatus), 0);
    EXPECT_EQ(existingStatus.st_mode & 0777, 0640u); // the replaced file keeps its permissions
    EXPECT_EQ(countEntries(), 3);                    // no temporary file left behind
}

// Permission bits do not stop root, so as root the writes run in a child that has given up
// root for an ordinary user id; the checks that follow run here.
namespace {

constexpr uid_t kUnprivileged = 65534;

// Runs the write as an ordinary user: in this process when not root, else in a child.
// Returns whether the write reported an error.
bool writeFailsWithoutRoot(const QString& dir, const QString& target,
                           const std::vector<CueRow>& rows) {
    if (geteuid() != 0)
        return writeScriptFile(target, rows).has_value();
    const QByteArray dirPath = QFile::encodeName(dir);
    const QByteArray targetPath = QFile::encodeName(target);
    if (chown(dirPath.constData(), kUnprivileged, kUnprivileged) != 0 ||
        chown(targetPath.constData(), kUnprivileged, kUnprivileged) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)
            _exit(3);
        _exit(writeScriptFile(target, rows).has_value() ? 0 : 1);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    chown(dirPath.constData(), 0, 0);
    chown(targetPath.constData(), 0, 0);
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(SafeWrite, ReadOnlyFileOrFolderIsNotOverwritten) {
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner));
    EXPECT_TRUE(writeFailsWithoutRoot(dir.path(), target, rows));
    EXPECT_EQ(readBytes(target), oldBytes);

    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_TRUE(writeFailsWithoutRoot(dir.path(), target, rows));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(target), oldBytes);
    EXPECT_EQ(entries(dir.path()), QStringList{"script.txt"});
}

// A write that runs out of room half-way (as on a full disk): the file size limit makes the
// system refuse the rest of the bytes.
TEST_F(SafeWrite, WriteCutShortLeavesTheOldFile) {
    std::vector<CueRow> many(2000, row("00:10.00", QStringLiteral("とても長い歌詞の一行です")));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = writeScriptFile(target, many);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(target)) << error->toStdString();
    EXPECT_EQ(readBytes(target), oldBytes);
    EXPECT_EQ(entries(dir.path()), QStringList{"script.txt"});
}

#endif

namespace {

std::vector<CueRow> readBack(const QString& path) {
    auto text = readScriptFile(path, TextEncoding::Utf16LE);
    EXPECT_TRUE(std::holds_alternative<QString>(text));
    return importScript(std::get<QString>(text), 45);
}

void expectSameRows(const std::vector<CueRow>& actual, const std::vector<CueRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].time, expected[i].time) << "row " << i;
        EXPECT_EQ(actual[i].mode, expected[i].mode) << "row " << i;
        EXPECT_EQ(actual[i].text, expected[i].text) << "row " << i;
    }
}

} // namespace

TEST(ScriptRoundTrip, ImportedScriptComesBackUnchanged) {
    auto source = readScriptFile(testDataPath("save/varied.txt"), TextEncoding::Utf8);
    ASSERT_TRUE(std::holds_alternative<QString>(source));
    std::vector<CueRow> rows = importScript(std::get<QString>(source), 45);
    ASSERT_GT(rows.size(), 20u);
    rows.resize(static_cast<std::size_t>(rowCountWithoutTrailingEmpty(rows)));

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.txt");
    ASSERT_EQ(writeScriptFile(path, rows), std::nullopt);
    expectSameRows(readBack(path), rows);
}

// Rows the editing commands can make that the script format cannot carry as they are.
TEST(ScriptRoundTrip, RowsTheFormatCannotCarry) {
    struct Case {
        CueRow saved;
        CueRow readBack;
    };
    const Case cases[] = {
        // No tag carries the mode of a row without time.
        {row("", "abc", kDisp), row("", "abc")},
        // There is no escape: a tag shape at the start of a text is read as a tag.
        {row("", "[00:10]abc"), row("00:10.00", "abc")},
        {row("", "(00:10.25)abc", kDisp), row("00:10.25", "abc", kDisp)},
        // Ideographic spaces come back as ASCII spaces, trimmed away at either end.
        {row("00:01.00", "\u3000a\u3000b\u3000"), row("00:01.00", "a b")},
        // A parenthesised tag shape at the start of a timed text stays text.
        {row("99:99.99", "(00:20)abc"), row("99:99.99", "(00:20)abc")},
        {row("00:10.00", "(00:20)(00:30.00)abc"), row("00:10.00", "(00:20)(00:30.00)abc")},
        {row("00:10.00", "(00:20.50)abc", kDisp), row("00:10.00", "(00:20.50)abc", kDisp)},
        // Square tag shapes after the written tag stay in the text.
        {row("00:10.00", "[00:20]abc"), row("00:10.00", "[00:20]abc")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.txt");
    std::vector<CueRow> saved, expected;
    for (const Case& c : cases) {
        saved.push_back(c.saved);
        expected.push_back(c.readBack);
    }
    ASSERT_EQ(writeScriptFile(path, saved), std::nullopt);
    expectSameRows(readBack(path), expected);
}

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray err;
};

// The built converter: given by the build when it says so, else beside the tests in the same
// build tree.
QString converterPath() {
#ifdef LUMICUE_SCRIPT_BIN
    return QStringLiteral(LUMICUE_SCRIPT_BIN);
#else
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath("../tools/lumicue-script/lumicue-script");
#endif
}

ToolRun runConverter(const QStringList& args) {
    QProcess process;
    process.start(converterPath(), QStringList{"convert"} + args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(converterPath()).isExecutable())
            GTEST_SKIP() << "lumicue-script not built at " << converterPath().toStdString();
        ASSERT_TRUE(dir.isValid());
        in = dir.filePath("in.txt");
        out = dir.filePath("out.txt");
    }
    QTemporaryDir dir;
    QString in, out;
};

} // namespace

TEST_F(Convert, WritesTheSavedFormInEachEncoding) {
    const QString script = QStringLiteral("[00:10]abc\n(00:12)表示ｱ\r\n\n[99:99.99]@\r\n\r\n\n");
    const QByteArray expected =
        encodeScriptFile(QStringLiteral("[00:10.00]abc\r\n(00:12.00)表示ｱ\r\n\r\n[99:99.99]@\r\n"));
    struct Case {
        QStringList options;
        QByteArray input;
    };
    const Case cases[] = {
        {{}, script.toUtf8()},
        {{}, "\xEF\xBB\xBF" + script.toUtf8()},
        {{}, encodeScriptFile(script)},
        {{"--encoding", "utf8"}, script.toUtf8()},
        {{"--encoding=unicode"}, encodeScriptFile(script).mid(2)},
        // ｱ is a single byte in code page 932.
        {{"--encoding", "shift-jis"},
         QByteArray("[00:10]abc\n(00:12)\x95\x5c\x8e\xa6\xb1\r\n\n[99:99.99]@\r\n\r\n\n")},
    };
    for (const Case& c : cases) {
        writeBytes(in, c.input);
        const ToolRun run = runConverter(c.options + QStringList{in, out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(readBytes(out).toHex(), expected.toHex()) << c.options.join(' ').toStdString();
    }
}

TEST_F(Convert, MatchesWhatSavingWritesForTheVariedScript) {
    const ToolRun run = runConverter({"--encoding", "utf8", testDataPath("save/varied.txt"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto source = readScriptFile(testDataPath("save/varied.txt"), TextEncoding::Utf8);
    std::vector<CueRow> rows = importScript(std::get<QString>(source), 45);
    rows.resize(static_cast<std::size_t>(rowCountWithoutTrailingEmpty(rows)));
    QTemporaryDir saveDir;
    ASSERT_EQ(writeScriptFile(saveDir.filePath("saved.txt"), rows), std::nullopt);
    EXPECT_EQ(readBytes(out), readBytes(saveDir.filePath("saved.txt")));
}

TEST_F(Convert, InPlaceConversionReadsEverythingFirst) {
    writeBytes(in, "a\nb\n");
    const ToolRun run = runConverter({in, in});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readBytes(in), encodeScriptFile("a\r\nb\r\n"));
}

TEST_F(Convert, FailuresLeaveOutAsItWasWithOneLineOnStderr) {
    const QByteArray oldOut("previous output");
    const QString blocker = dir.filePath("plain-file");
    writeBytes(blocker, "x");
    writeBytes(in, "ok\n");
    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{dir.filePath("missing.txt"), out}, 1},
        {{dir.path(), out}, 1},
        {{"--encoding", "utf8", dir.filePath("bad.txt"), out}, 1},
        {{in, dir.filePath("missing/out.txt")}, 1},
        {{in, blocker + "/out.txt"}, 1},
        {{in, ""}, 1},
        {{in}, 2},
        {{"--encoding", "latin1", in, out}, 2},
        {{"--limit", "45", in, out}, 2},
    };
    writeBytes(dir.filePath("bad.txt"), "\xff\xfe\xfd not utf-8\n");
    for (const Case& c : cases) {
        writeBytes(out, oldOut);
        const ToolRun run = runConverter(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("lumicue-script: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_EQ(readBytes(out), oldOut) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(readBytes(blocker), QByteArray("x"));
}

// "lumicue-script convert" onto a full disk: exit 1 with one line, OUT as it was, whatever
// the script's length.
TEST_F(Convert, FullDiskLeavesOutAsItWas) {
    lumicue::testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.reason();
    const QByteArray oldOut("previous output");
    ASSERT_TRUE(disk.place("out.txt", oldOut));
    ASSERT_TRUE(disk.fill());
    for (const int lines : {1, 100, 1000}) {
        SCOPED_TRACE(lines);
        QByteArray script;
        for (int i = 0; i < lines; ++i)
            script +=
                "[00:" + QByteArray::number(10 + i % 50) + "]line " + QByteArray::number(i) + "\n";
        writeBytes(in, script);
        const ToolRun run = runConverter({in, disk.filePath("out.txt")});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_EQ(readBytes(disk.filePath("out.txt")), oldOut);
    }
}
