/*
 * Tests the settings read when the window starts and written when it closes. The files involved
 * are the user's own INI beside the program (named from the platform's user, here
 * lumicue_tester.INI), the shared lumicue.INI, the guidance file lumicue.info and the phrase file
 * lumicue.def. Each case copies fixtures or writes bytes into the fixture's folder, calls start()
 * to build the forms, and checks what was read. Where writing matters, it closes the window and
 * compares the INI byte for byte. Forms are destroyed between starts, so every start reads the
 * files afresh. Later tests cover the [Show] section, the list's column widths and the default
 * window height.
 */
#include "support/cue_rows.h"
#include "support/file_bytes.h"
#include "support/gui_fixture.h"
#include "support/test_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace lumicue;
using namespace lumicue::testing;

namespace {

using lumicue::testing::writeBytes;

// The file without the show's set-up, which its own section at the end holds (tested below):
// the keys before it stay exactly as they were.
QByteArray withoutShowSection(const QByteArray& ini) {
    // Cuts from the CRLF before the header. For example, "A=1\r\n\r\n[Show]\r\n..." finds the
    // header at index 5 and returns "A=1\r\n". Without the header, the bytes come back whole.
    const qsizetype at = ini.indexOf("\r\n[Show]\r\n");
    return at < 0 ? ini : ini.left(at);
}

// Helpers over the fixture's folder. put copies a test-data fixture under a given name beside the
// program. contents and fixture return "<missing>" for a file that cannot be opened, so a
// comparison fails showing that word rather than an empty array.
class SettingsTest : public SideFilesFixture {
protected:
    // Builds the forms anew, which reads the side files in dir; tests call DestroyForms between
    // two starts.
    void start() { CreateForms(platform, dialogs); }
    void put(const char* fixture, const char* name) {
        ASSERT_TRUE(QFile::copy(testDataPath(fixture), dir.filePath(name))) << fixture;
    }
    QByteArray contents(const char* name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QByteArray fixture(const char* name) const {
        QFile file(testDataPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// What one start is expected to give: window position and size, the NEXT check box, and the three
// display values.
struct Placed {
    QPoint pos;
    QSize size;
    bool next;
    int displayTop, displayLeft, displayWidth;
};

} // namespace

TEST_F(SettingsTest, ReadsPlaceSizeAndOptionsAtStart) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files; // fixture, name beside program
        Placed expected;
    };
    const Case cases[] = {
        {"no settings file: top-left corner, minimum width, ten rows of the list",
         {},
         {{0, 0}, {620, 620}, false, 0, 0, 0}},
        {"only the shared file, hex values",
         {{"settings/shared.INI", "lumicue.INI"}},
         {{48, 32}, {700, 500}, true, 11, 22, 640}},
        {"the user's own file wins over the shared one",
         {{"settings/shared.INI", "lumicue.INI"},
          {"settings/own_with_comments.INI", "lumicue_tester.INI"}},
         {{8, 7}, {650, 450}, false, 1, 2, 600}},
        {"too small and not numbers; above the screen",
         {{"settings/too_small.INI", "lumicue.INI"}},
         {{0, 0}, {620, 400}, false, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files of earlier cases are removed, so each case starts from its own files only.
        for (const QString& old : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(old));
        for (const auto& [from, to] : c.files)
            put(from, to);
        start();
        // The platform's user name appears in parentheses in the title.
        EXPECT_EQ(main().windowTitle(), QStringLiteral("ルミキュー(tester)"));
        EXPECT_EQ(main().pos(), c.expected.pos);
        EXPECT_EQ(main().size(), c.expected.size);
        EXPECT_EQ(ui().CheckBoxNext->isChecked(), c.expected.next);
        EXPECT_EQ(main().DisplayTop, c.expected.displayTop);
        EXPECT_EQ(main().DisplayLeft, c.expected.displayLeft);
        EXPECT_EQ(main().DisplayWidth, c.expected.displayWidth);
        // The forms are destroyed so the next case's start reads its files afresh.
        DestroyForms();
    }
}

TEST_F(SettingsTest, PlaceOffTheScreensOrTooLargeIsFittedToTheScreen) {
    // Expectations are computed from the primary screen's available area, so they hold whatever
    // screen the tests run on.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QByteArray form;
        QRect want;
    };
    // In case one, Left=3000 is expected to end with the window's right edge on the screen's
    // (right()+1-700), and a height of INT_MAX shrinks to the screen's height from its top. In
    // case two, INT_MIN and -90000 move to the screen's top-left, a width of 90000 shrinks to the
    // screen's width, and the height of 450 is kept.
    const Case cases[] = {
        {"left of a monitor that is gone, height at the largest int",
         "Left=3000\nTop=10\nWidth=700\nHeight=2147483647\n",
         QRect(screen.right() + 1 - 700, screen.top(), 700, screen.height())},
        {"far above and left, wider than the screen",
         "Left=-2147483648\nTop=-90000\nWidth=90000\nHeight=450\n",
         QRect(screen.left(), screen.top(), screen.width(), 450)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written with LF-only lines, which must be read as well as CRLF.
        ASSERT_TRUE(writeBytes(dir.filePath("lumicue_tester.INI"), "[Form]\n" + c.form));
        start();
        EXPECT_EQ(QRect(main().pos(), main().size()), c.want);
        DestroyForms();
    }
}

// With no files at all, close writes the defaults into the user's own file in CRLF lines, in the
// sections Form, COPY, Display and Playback, and creates no shared file.
TEST_F(SettingsTest, FirstCloseCreatesTheUsersOwnFile) {
    start();
    main().close();
    EXPECT_EQ(withoutShowSection(contents("lumicue_tester.INI")),
              QByteArray("[Form]\r\nTop=0\r\nLeft=0\r\nHeight=620\r\n"
                         "Width=620\r\n\r\n[COPY]\r\nNEXT=0\r\n\r\n"
                         "[Display]\r\nTop=0\r\nLeft=0\r\nWidth=0\r\n\r\n"
                         "[Playback]\r\nSendLeadMs=0\r\nSendLeadAuto=0\r\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("lumicue.INI")));
    // Only the finished file, no temporary one left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lumicue_tester.INI"});
}

TEST_F(SettingsTest, CloseWritesTheUsersFileAndLeavesTheSharedOne) {
    put("settings/shared.INI", "lumicue.INI");
    start();
    main().close();
    // Values read from the shared file are written into the user's own file.
    EXPECT_EQ(withoutShowSection(contents("lumicue_tester.INI")),
              QByteArray("[Form]\r\nTop=32\r\nLeft=48\r\nHeight=500\r\n"
                         "Width=700\r\n\r\n[COPY]\r\nNEXT=1\r\n\r\n"
                         "[Display]\r\nTop=11\r\nLeft=22\r\nWidth=640\r\n\r\n"
                         "[Playback]\r\nSendLeadMs=0\r\nSendLeadAuto=0\r\n"));
    // The shared file stays byte for byte the same as its fixture.
    EXPECT_EQ(contents("lumicue.INI"), fixture("settings/shared.INI"));
}

TEST_F(SettingsTest, CloseKeepsEveryOtherLineOfTheUsersFile) {
    put("settings/own_with_comments.INI", "lumicue_tester.INI");
    start();
    main().move(20, 30);
    main().resize(700, 480);
    ui().CheckBoxNext->setChecked(true);
    main().DisplayTop = 5;
    // Btn_Exit closes the window, which writes the file as close() does.
    ui().Btn_Exit->click();
    // The hand comment, the [Other] section and the lower-case [form] keys stay in place with
    // their spelling, and only values change. [COPY] and [Playback] follow the file's own
    // sections.
    EXPECT_EQ(
        withoutShowSection(contents("lumicue_tester.INI")),
        QByteArray("; kept by hand\r\n[Other]\r\nkeep=me\r\n\r\n[form]\r\ntop=30\r\nleft=20\r\n"
                   "; note inside\r\nheight=480\r\nwidth=700\r\n\r\n[Display]\r\nTop=5\r\n"
                   "Left=2\r\nWidth=600\r\n\r\n[COPY]\r\nNEXT=1\r\n\r\n"
                   "[Playback]\r\nSendLeadMs=0\r\nSendLeadAuto=0\r\n"));
    // No phrase file was put, so the phrase list stays empty.
    EXPECT_TRUE(main().PhraseList.isEmpty());
}

// "先行送信" lives in a section of its own; what the box cannot hold is brought into its range.
TEST_F(SettingsTest, SendLeadIsReadAndWritten) {
    struct Case {
        const char* file;
        int read;
    };
    // Traced: 720 is read as is, and $2D0 is hexadecimal 720 with a lower-case section and key.
    // -40 rises to 0, 90000 falls to 5000, a word reads as 0, and a missing section gives 0.
    const Case cases[] = {
        {"[Playback]\r\nSendLeadMs=720\r\n", 720}, {"[playback]\r\nsendleadms=$2D0\r\n", 720},
        {"[Playback]\r\nSendLeadMs=-40\r\n", 0},   {"[Playback]\r\nSendLeadMs=90000\r\n", 5000},
        {"[Playback]\r\nSendLeadMs=soon\r\n", 0},  {"[Form]\r\nTop=0\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeBytes(dir.filePath("lumicue_tester.INI"), c.file));
        start();
        EXPECT_EQ(ui().SpinLead->value(), c.read);
        ui().SpinLead->setValue(650);
        main().close();
        // Keys keep the spelling they had in the file.
        const QByteArray written = contents("lumicue_tester.INI").toLower();
        EXPECT_TRUE(written.contains("[playback]\r\nsendleadms=650\r\n")) << written.constData();
        EXPECT_EQ(written.count("sendleadms="), 1) << written.constData();
        DestroyForms();
    }
}

// 「自動」 beside it: read, written back, and the number greyed while it is on.
TEST_F(SettingsTest, AutomaticSendLeadIsReadAndWritten) {
    struct Case {
        const char* file;
        bool read;
    };
    // Only the value 1 turns it on: yes reads as off, as does a missing key.
    const Case cases[] = {
        {"[Playback]\r\nSendLeadAuto=1\r\n", true},
        {"[Playback]\r\nSendLeadAuto=0\r\nSendLeadMs=300\r\n", false},
        {"[Playback]\r\nSendLeadAuto=yes\r\n", false},
        {"[Form]\r\nTop=0\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeBytes(dir.filePath("lumicue_tester.INI"), c.file));
        start();
        EXPECT_EQ(ui().CheckBoxLeadAuto->isChecked(), c.read);
        // The number is disabled exactly while the automatic box is checked.
        EXPECT_EQ(ui().SpinLead->isEnabled(), !c.read);
        // Each case flips the box and expects the flipped value written once.
        ui().CheckBoxLeadAuto->setChecked(!c.read);
        main().close();
        const QByteArray written = contents("lumicue_tester.INI");
        EXPECT_TRUE(written.contains(c.read ? "SendLeadAuto=0\r\n" : "SendLeadAuto=1\r\n"))
            << written.constData();
        EXPECT_EQ(written.count("SendLeadAuto="), 1) << written.constData();
        DestroyForms();
    }
}

TEST_F(SettingsTest, WithoutUserNameTheSharedFileIsReadAndWritten) {
    // With the user name cleared, the title has no name, and the shared file is both read and
    // written, with no user file created.
    platform.user.clear();
    put("settings/shared.INI", "lumicue.INI");
    start();
    EXPECT_EQ(main().windowTitle(), QStringLiteral("ルミキュー"));
    EXPECT_EQ(main().pos(), QPoint(48, 32));
    ui().CheckBoxNext->setChecked(false);
    main().close();
    const QByteArray written = contents("lumicue.INI");
    EXPECT_TRUE(written.contains("Top=32\r\nLeft=48\r\nHeight=500\r\nWidth=700\r\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("NEXT=0\r\n")) << written.constData();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lumicue.INI"});
}

TEST_F(SettingsTest, GuidanceTexts) {
    struct Case {
        const char* fixture; // nullptr: no guidance file
        const char* info1;
        const char* info2;
    };
    // No file gives two empty texts; each fixture must read to its texts, with the first one's
    // leading and trailing spaces kept.
    const Case cases[] = {
        {nullptr, "", ""},
        {"settings/guidance_ansi.info", "  ご来場ありがとう  ", "次の曲は〜"},
        {"settings/guidance_utf16.info", "案内その一", "案内その二"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "none");
        // The guidance file is removed every time, so the no-file case and each fixture start
        // clean.
        QFile::remove(dir.filePath("lumicue.info"));
        if (c.fixture)
            put(c.fixture, "lumicue.info");
        start();
        EXPECT_EQ(main().InfoText1, QString::fromUtf8(c.info1));
        EXPECT_EQ(main().InfoText2, QString::fromUtf8(c.info2));
        DestroyForms();
    }
}

TEST_F(SettingsTest, UnreadablePhraseFileIsShownAndStartUpCompletes) {
    // A folder in the phrase file's place: it exists but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("lumicue.def"));
    put("settings/shared.INI", "lumicue.INI");
    start();
    // Exactly one error, naming the phrase file.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains("lumicue.def"))
        << dialogs.errors.front().toStdString();

    EXPECT_EQ(main().pos(), QPoint(48, 32)); // settings were read before
    EXPECT_TRUE(main().PhraseList.isEmpty());
    EXPECT_EQ(ui().ComboBox1->count(), 0);
    EXPECT_EQ(ui().ComboBox2->count(), 0);
    EXPECT_EQ(ui().EditKao->text(), QString());
    // The rest of start-up ran: preparation view, no target, output off, buttons disabled.
    EXPECT_EQ(ui().PageControl1->currentIndex(), 0);
    EXPECT_TRUE(ui().PageControl1->isTabVisible(0));
    EXPECT_FALSE(ui().PageControl1->isTabVisible(1));
    // A target of 0 means no target is chosen.
    EXPECT_EQ(main().sender().target(), 0u);
    EXPECT_FALSE(main().sender().outputOn());
    // Every listed sending button is off, while ButtonSendKao alone stays on.
    for (QWidget* button :
         {static_cast<QWidget*>(ui().Btn_One), static_cast<QWidget*>(ui().Btn_Count),
          static_cast<QWidget*>(ui().BtnSave), static_cast<QWidget*>(ui().Btn_An),
          static_cast<QWidget*>(ui().Btn_An2)})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(ui().ButtonSendKao->isEnabled());
}

#ifdef Q_OS_UNIX
TEST_F(SettingsTest, SideFilesThatAreNoPlainSmallFilesAreRefusedAndKept) {
    enum class Kind { Fifo, LinkToDevZero, Oversized };
    struct Case {
        const char* name;
        Kind kind;
        bool shown; // the phrase file's errors are shown; the settings and guidance fall back
    };
    // Each case puts one special thing in the place of one side file: a FIFO, a symbolic link to
    // /dev/zero, or a real file grown to 8 MiB with readable text at its head. Only the phrase
    // file reports an error; in every case start must fall back to defaults, and close must leave
    // the thing as it was.
    const Case cases[] = {
        {"lumicue.def", Kind::Fifo, true},
        {"lumicue.def", Kind::LinkToDevZero, true},
        {"lumicue.def", Kind::Oversized, true},
        {"lumicue.info", Kind::Fifo, false},
        {"lumicue.info", Kind::LinkToDevZero, false},
        {"lumicue.info", Kind::Oversized, false},
        {"lumicue_tester.INI", Kind::Fifo, false},
        {"lumicue_tester.INI", Kind::LinkToDevZero, false},
        {"lumicue_tester.INI", Kind::Oversized, false},
        {"lumicue.INI", Kind::Fifo, false},
    };
    // Readable content first, so reading the whole file would show in the window.
    const QByteArray heads[] = {
        QByteArray("\xFF\xFE[\0a\0]\0\n\0x\0\n\0", 14),
        "[TEXT]\nINFO1=read\n",
        "[Form]\nTop=50\n",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(int(c.kind)));
        // QDir::System is added so FIFOs and links left by the case before are listed and removed
        // too.
        for (const QString& old : QDir(dir.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(dir.filePath(old));
        dialogs.errors.clear();
        const QString path = dir.filePath(c.name);
        const QByteArray name(c.name);
        // The head is picked by extension: .def takes the first, .info the second, and both INI
        // names the third.
        const QByteArray head = heads[name.endsWith(".def") ? 0 : name.endsWith(".info") ? 1 : 2];
        switch (c.kind) {
        case Kind::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Kind::LinkToDevZero:
            ASSERT_TRUE(QFile::link("/dev/zero", path));
            break;
        case Kind::Oversized: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(head);
            // Growing the file past its head fills the rest with zero bytes up to 8 MiB.
            ASSERT_TRUE(file.resize(8LL * 1024 * 1024));
            break;
        }
        }
        start(); // a pipe that is opened blocks here for good

        ASSERT_EQ(dialogs.errors.size(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_TRUE(dialogs.errors.front().contains(c.name));
        }
        // The refused file counts as absent, so every case shows the defaults.
        EXPECT_EQ(main().pos(), QPoint(0, 0));
        EXPECT_EQ(main().InfoText1, "");
        EXPECT_TRUE(main().PhraseList.isEmpty());
        EXPECT_EQ(ui().ComboBox1->count(), 0);
        // For the INI cases, close is the step that would write over the special file.
        main().close();
        DestroyForms();

        // Closing neither wrote over the file nor replaced it.
        const QFileInfo after(path);
        // Each kind is checked by its own trait: still a FIFO by stat, still a link to /dev/zero,
        // or still exactly 8 MiB.
        switch (c.kind) {
        case Kind::Fifo: {
            struct stat st {};
            ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        }
        case Kind::LinkToDevZero:
            EXPECT_EQ(after.symLinkTarget(), "/dev/zero");
            break;
        case Kind::Oversized:
            EXPECT_EQ(after.size(), 8LL * 1024 * 1024);
            break;
        }
    }
}
#endif

TEST_F(SettingsTest, TheShowSetUpIsRememberedInItsOwnSection) {
    const QString song = dir.filePath("曲.txt");
    ASSERT_TRUE(writeBytes(song, "[00:01]a\n"));
    start();
    ui().CheckBoxTAB->setChecked(true);
    ui().CheckBoxEnter->setChecked(false);
    ui().CheckBoxPre->setChecked(false);
    ui().LEPre->setText(QStringLiteral(" ♪ "));
    ui().LEMax->setText(QStringLiteral("30"));
    // The song is read with encoding index 2. After the restart the open dialog must offer that
    // index again, with the song's folder as lastFolder and its full path as the only recent file.
    dialogs.nextOpenFile = OpenFileChoice{song, 2};
    ui().Btn_Read->click();
    ASSERT_TRUE(dialogs.errors.isEmpty());
    main().close();
    DestroyForms();

    start();
    EXPECT_TRUE(ui().CheckBoxTAB->isChecked());
    EXPECT_FALSE(ui().CheckBoxEnter->isChecked());
    EXPECT_FALSE(ui().CheckBoxPre->isChecked());
    EXPECT_EQ(ui().LEPre->text(), QStringLiteral(" ♪ "));
    EXPECT_EQ(ui().LEMax->text(), QStringLiteral("30"));
    EXPECT_EQ(main().openDialog().encodingIndex(), 2);
    EXPECT_EQ(main().lastFolder, QFileInfo(song).absolutePath());
    EXPECT_EQ(main().recentFiles, QStringList{QFileInfo(song).absoluteFilePath()});
    // The older keys are where they were, with their own values.
    const QByteArray ini = contents("lumicue_tester.INI");
    // [Form] is still first, and the show's keys sit in their own [Show] section further on; that
    // is where withoutShowSection cuts.
    EXPECT_TRUE(ini.startsWith("[Form]\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("\r\n[Show]\r\nTAB=1\r\nEnter=0\r\n")) << ini.constData();
}

// The list's columns: widened by hand, a column keeps that width across a restart, and is never
// narrower than its content; a double click on its edge gives it back to its content.
TEST_F(SettingsTest, ListColumnsWidenedByHandComeBackAfterARestart) {
    // A one-row list whose text sets the content width of the text column.
    const auto rows = [](const char* text) {
        return std::vector<CueRow>{row(QStringLiteral("00:01.00"), QString::fromUtf8(text))};
    };
    const auto view = [this] { return ui().ListView1; };
    const int text = CueListModel::ColText;
    start();
    main().show();
    main().cueList().resetRows(rows("ひかり"));
    QCoreApplication::processEvents();
    // The width the text column takes for the short text, before any hand resizing.
    const int fitted = view()->columnWidth(text);
    view()->horizontalHeader()->resizeSection(text, fitted + 150); // as a drag does
    // The time column is narrowed to 12, below what its content needs.
    view()->horizontalHeader()->resizeSection(CueListModel::ColTime, 12);
    main().close();
    DestroyForms();

    start();
    main().show();
    EXPECT_EQ(view()->columnWidth(text), fitted + 150);
    main().cueList().resetRows(rows("ひかり")); // as the autosave puts the list back
    QCoreApplication::processEvents();
    // Resetting the rows must not refit a column widened by hand.
    EXPECT_EQ(view()->columnWidth(text), fitted + 150);
    // The call goes through QAbstractItemView, whose sizeHintForColumn is public while
    // QTableView's override is protected.
    const QAbstractItemView* asView = view();
    EXPECT_GE(view()->columnWidth(CueListModel::ColTime),
              asView->sizeHintForColumn(CueListModel::ColTime)); // narrowed: content wins
    main().cueList().resetRows(rows("ひかりの中へ駆けだしてゆく夜明けの歌、まだ見ぬ朝の光"));
    QCoreApplication::processEvents();
    // Text longer than the hand width makes the column grow to fit its content.
    EXPECT_GT(view()->columnWidth(text), fitted + 150);
    EXPECT_GE(view()->columnWidth(text), asView->sizeHintForColumn(text));

    main().cueList().resetRows(rows("ひかり"));
    QCoreApplication::processEvents();
    // The signal is emitted as a double click on the edge would; the column goes back to fitted
    // and loses its hand width.
    emit view()->horizontalHeader()->sectionHandleDoubleClicked(text);
    EXPECT_EQ(view()->columnWidth(text), fitted);
    main().close();
    DestroyForms();
    start();
    // After a restart the hand width is no longer kept.
    EXPECT_LT(ui().ListView1->columnWidth(text), fitted + 150);
}

TEST_F(SettingsTest, GuidanceButtonsWithoutATextStayOffAndSayWhichFileToWrite) {
    put("settings/guidance_ansi.info", "lumicue.info");
    start();
    // InfoText2 is cleared after start, so the second text is empty even though the fixture
    // supplies one.
    main().InfoText2.clear();
    main().setTargetButtonsEnabled(true);
    // Btn_An is on exactly when the first guidance text is not empty.
    EXPECT_EQ(ui().Btn_An->isEnabled(), !main().InfoText1.isEmpty());
    EXPECT_FALSE(ui().Btn_An2->isEnabled());
    EXPECT_TRUE(ui().Btn_An2->toolTip().contains(QStringLiteral("lumicue.info")))
        << ui().Btn_An2->toolTip().toStdString();
    EXPECT_TRUE(ui().Btn_An2->toolTip().contains(QStringLiteral("INFO2")));
    // Even a click that reaches it sends nothing.
    emit ui().Btn_An2->clicked();
    sends.settle();
    EXPECT_TRUE(platform.callsOfKind("clipboard").empty());
}

TEST_F(SettingsTest, TheDefaultWindowShowsAtLeastTenRowsOfTheList) {
    start();
    main().show();
    main().showSendingView();
    main().cueList().resetRows(
        std::vector<CueRow>(40, CueRow{{}, {}, {}, QStringLiteral("x"), {}, {}}));
    QCoreApplication::processEvents();
    const int rowHeight = ui().ListView1->verticalHeader()->defaultSectionSize();
    // Integer division counts whole rows only; a 265-pixel viewport with 26-pixel rows shows 10.
    const int shown = ui().ListView1->viewport()->height() / rowHeight;
    const QRect screen = main().screen()->availableGeometry();
    // Unless the screen is too low for it.
    if (main().frameGeometry().height() < screen.height())
        EXPECT_GE(shown, 10);
    else
        EXPECT_EQ(main().frameGeometry().height(), screen.height());
}
