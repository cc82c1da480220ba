// What 保存 does with the document, without windows: the checks before a write, the name
// offered for a first save, the write by the name's kind, and the document's derived state.
#include "cues/autosave_file.h"
#include "cues/save_policy.h"
#include "cues/script_save.h"
#include "support/cue_rows.h"
#include "support/print_qstring.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

using lumicue::testing::row;

TEST(SavePolicy, ChangedOnDiskOnlyForTheSameNameWithBothStampsKnownAndDifferent) {
    const FileStamp known{true, 10, 1000};
    struct Case {
        const char* name;
        QString target;
        FileStamp known, onDisk;
        bool changed;
    };
    const Case cases[] = {
        {"unchanged", "a.txt", known, known, false},
        {"written by another program", "a.txt", known, {true, 12, 2000}, true},
        {"same size, newer time", "a.txt", known, {true, 10, 1001}, true},
        {"a new name", "b.txt", known, {true, 12, 2000}, false},
        {"never read (typed script)", "a.txt", {}, {true, 12, 2000}, false},
        {"gone from disk", "a.txt", known, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changedOnDisk(c.target, "a.txt", c.known, c.onDisk), c.changed) << c.name;
    EXPECT_TRUE(changedOnDiskQuestion("/s/a.txt").startsWith("/s/a.txt\n"));
}

TEST(SavePolicy, FirstSaveOffersATextFileBesideTheLrcElseTheLastFolder) {
    struct Case {
        QString lrc, lastFolder, offered;
    };
    const Case cases[] = {
        {"/m/song.lrc", "/last", "/m/song.txt"},
        {"/m/SONG.LRC", "", "/m/SONG.txt"},
        {"", "/last", "/last/"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstSaveSuggestion(c.lrc, c.lastFolder), c.offered) << c.lrc.toStdString();
}

TEST(SavePolicy, NothingToSaveWhenNoRowHoldsText) {
    EXPECT_TRUE(nothingToSave({}).has_value());
    EXPECT_TRUE(nothingToSave({CueRow{}, CueRow{}}).has_value());
    EXPECT_FALSE(nothingToSave({row("", "a"), CueRow{}}).has_value());
}

TEST(SavePolicy, SavesByTheNamesKindAndStampsWhatItWrote) {
    QTemporaryDir dir;
    const std::vector<CueRow> rows = {row("00:01.00", "one"), row("", "untimed")};
    struct Case {
        const char* file;
        QByteArray starts;
        bool leftOutNamed;
    };
    const Case cases[] = {
        {"song.txt", QByteArray("\xFF\xFE[\0", 4), false},
        {"song.lrc", "[00:01.00]one", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(c.file);
        const SaveOutcome outcome = saveRows(path, rows);
        ASSERT_EQ(outcome.error, std::nullopt);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith(c.starts));
        EXPECT_EQ(outcome.stamp, stampOf(path));
        EXPECT_TRUE(outcome.stamp.exists);
        EXPECT_TRUE(outcome.doneMessage.startsWith(QStringLiteral("保存しました。\n") + path));
        EXPECT_EQ(outcome.doneMessage.contains(QStringLiteral("LRC")), c.leftOutNamed)
            << outcome.doneMessage.toStdString();
    }
    const SaveOutcome failed = saveRows(dir.filePath("missing/song.txt"), rows);
    EXPECT_TRUE(failed.error.has_value());
    EXPECT_FALSE(failed.stamp.exists);
    EXPECT_TRUE(failed.doneMessage.isEmpty());
}

// The whole of 保存 on real files, with the performer's answers scripted: which questions come,
// what the document keeps and what is written.
TEST(SavePolicy, SaveDocumentAsksWritesAndKeepsTheName) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.txt");
    const QString other = dir.filePath("other.txt");
    const QString fresh = dir.filePath("fresh.txt");
    const QString missing = dir.filePath("missing/song.txt");
    using Outcome = SaveResult::Outcome;
    const std::vector<CueRow> rows = {row("00:01.00", "one"), CueRow{}};
    struct Case {
        const char* name;
        QString nameBefore;
        bool changedByAnother; // the file was written after the document read it
        std::vector<CueRow> rows;
        std::optional<QString> firstName;
        std::vector<std::optional<QString>> existingNames; // answers, in turn
        bool confirm;
        Outcome outcome;
        QString nameAfter;
        const char* asked; // f: first name, e: existing file, c: changed on disk
        QString written;   // the file that holds the rows after; "" for none
    };
    const Case cases[] = {
        {"nothing to save",
         existing,
         false,
         {CueRow{}},
         {},
         {},
         true,
         Outcome::Refused,
         existing,
         "",
         ""},
        {"a first save, cancelled",
         "",
         false,
         rows,
         std::nullopt,
         {},
         true,
         Outcome::Cancelled,
         "",
         "f",
         ""},
        {"a first save to a new name",
         "",
         false,
         rows,
         fresh,
         {},
         true,
         Outcome::Saved,
         fresh,
         "f",
         fresh},
        {"a first save to an existing file, kept",
         "",
         false,
         rows,
         existing,
         {existing},
         true,
         Outcome::Saved,
         existing,
         "fe",
         existing},
        {"the file there, overwritten",
         existing,
         false,
         rows,
         {},
         {existing},
         true,
         Outcome::Saved,
         existing,
         "e",
         existing},
        {"another name, also taken, then cancelled",
         existing,
         false,
         rows,
         {},
         {other, std::nullopt},
         true,
         Outcome::Cancelled,
         other,
         "ee",
         ""},
        {"another name, free",
         existing,
         false,
         rows,
         {},
         {fresh},
         true,
         Outcome::Saved,
         fresh,
         "e",
         fresh},
        {"changed by another program, not overwritten",
         existing,
         true,
         rows,
         {},
         {existing},
         false,
         Outcome::Cancelled,
         existing,
         "ec",
         ""},
        {"changed by another program, overwritten",
         existing,
         true,
         rows,
         {},
         {existing},
         true,
         Outcome::Saved,
         existing,
         "ec",
         existing},
        {"a name that cannot be written is taken back",
         "",
         false,
         rows,
         missing,
         {},
         true,
         Outcome::Failed,
         "",
         "f",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& path : {existing, other, fresh}) {
            QFile::remove(path);
        }
        for (const QString& path : {existing, other}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        ScriptDocument doc;
        doc.SaveFileName = c.nameBefore;
        doc.saveFileStamp = stampOf(c.nameBefore);
        if (c.changedByAnother) {
            doc.saveFileStamp.size += 1;
        }
        std::string asked;
        std::size_t turn = 0;
        SaveQuestions ask;
        ask.firstName = [&](const QString&, const QString&) {
            asked += 'f';
            return c.firstName;
        };
        ask.existingName = [&](const QString& name) {
            asked += 'e';
            EXPECT_TRUE(QFileInfo::exists(name));
            return turn < c.existingNames.size() ? c.existingNames[turn++] : std::nullopt;
        };
        ask.confirm = [&](const QString&) {
            asked += 'c';
            return c.confirm;
        };
        const SaveResult result = saveDocument(doc, c.rows, dir.path(), ask);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(doc.SaveFileName, c.nameAfter);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(result.message.isEmpty(), c.outcome == Outcome::Cancelled);
        for (const QString& path : {existing, other, fresh}) {
            QFile f(path);
            const bool holdsRows = f.open(QIODevice::ReadOnly) && f.readAll() != "old";
            EXPECT_EQ(holdsRows, path == c.written) << path.toStdString();
        }
        if (c.outcome == Outcome::Saved) {
            EXPECT_EQ(doc.saveFileStamp, stampOf(c.written));
            // The empty row at the end was not written.
            QFile f(c.written);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), encodeScriptFile(formatScriptText({c.rows.front()})));
        }
    }
}

TEST(DocumentState, SaveEnabledAndPageComeFromTheDocument) {
    struct Case {
        const char* name;
        QString memo;
        std::vector<CueRow> rows;
        bool sendingView;
        bool saveEnabled;
        int page;
    };
    const Case cases[] = {
        {"empty", "", {}, false, false, 0},
        {"blank memo", " \n\t", {}, false, false, 0},
        {"typed script", "[00:01]typed", {}, false, true, 0},
        {"list", "", {row("00:01.00", "a")}, true, true, 1},
    };
    for (const Case& c : cases) {
        WorkSnapshot doc;
        doc.memo = c.memo;
        doc.rows = c.rows;
        doc.document.sendingView = c.sendingView;
        EXPECT_EQ(doc.saveEnabled(), c.saveEnabled) << c.name;
        EXPECT_EQ(doc.page(), c.page) << c.name;
    }
}

TEST(DocumentState, TheSaveFilesStampIsPartOfTheDocumentAndOfTheAutosave) {
    WorkSnapshot a;
    a.memo = "m";
    a.document.SaveFileName = "/s/a.txt";
    a.document.saveFileStamp = {true, 1234567890123, 1700000000123};
    WorkSnapshot b = a;
    b.document.saveFileStamp.modifiedMs += 1;
    EXPECT_FALSE(a == b);
    const auto back = workSnapshotFromJson(workSnapshotToJson(a));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->document.saveFileStamp, a.document.saveFileStamp);
    EXPECT_TRUE(*back == a);
}
