// A write counts only once its bytes are on disk: every writer fails, and keeps the old file,
// when a write or the flush after it fails.
#include "cues/autosave_file.h"
#include "cues/lrc_file.h"
#include "cues/safe_write.h"
#include "cues/script_save.h"
#include "settings/ini_file.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/print_qstring.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace lumicue;

namespace {

using lumicue::testing::writeBytes;

// A device shaped like QSaveFile that fails at one chosen step and records what was asked.
struct FailingDevice {
    enum class Fail { Nothing, Write, ShortThenWrite, Flush, Commit };
    Fail fail = Fail::Nothing;
    QByteArray written;
    int writes = 0;
    bool flushed = false, committed = false, cancelled = false;

    qint64 write(const char* data, qint64 size) {
        ++writes;
        if (fail == Fail::Write || (fail == Fail::ShortThenWrite && writes > 1))
            return -1;
        const qint64 n = fail == Fail::ShortThenWrite ? size / 2 : size;
        written.append(data, n);
        return n;
    }
    bool flush() {
        flushed = true;
        return fail != Fail::Flush;
    }
    bool commit() {
        committed = true;
        return fail != Fail::Commit;
    }
    void cancelWriting() { cancelled = true; }
    QString errorString() const { return QStringLiteral("no room"); }
};

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::vector<CueRow> timedRows(int count) {
    std::vector<CueRow> rows;
    for (int i = 0; i < count; ++i) {
        CueRow r;
        r.time = QStringLiteral("%1:%2.00")
                     .arg(i / 60, 2, 10, QChar('0'))
                     .arg(i % 60, 2, 10, QChar('0'));
        r.text = QStringLiteral("歌詞の%1行目").arg(i + 1);
        rows.push_back(r);
    }
    return rows;
}

// Each writer the program has, over the same rows.
struct Writer {
    const char* name;
    const char* fileName;
    std::function<std::optional<QString>(const QString&, const std::vector<CueRow>&)> write;
};

const Writer kWriters[] = {
    {"script", "song.txt",
     [](const QString& p, const auto& rows) { return writeScriptFile(p, rows); }},
    {"lrc", "song.lrc",
     [](const QString& p, const auto& rows) { return writeLrcFile(p, rows).error; }},
    {"autosave", "autosave-x.json",
     [](const QString& p, const auto& rows) {
         WorkSnapshot work;
         work.rows = rows;
         return writeAutosave(p, work);
     }},
    {"settings", "lumicue.INI",
     [](const QString& p, const auto& rows) -> std::optional<QString> {
         IniFile ini;
         for (const CueRow& r : rows)
             ini.writeString(QStringLiteral("Rows"), r.time, r.text);
         QString error;
         if (ini.save(p, &error))
             return std::nullopt;
         return error;
     }},
};

const int kLineCounts[] = {1, 100, 1000};

} // namespace

TEST(WriteAllThenCommit, CommitsOnlyWhenEveryByteWasWrittenAndFlushed) {
    using Fail = FailingDevice::Fail;
    struct Case {
        Fail fail;
        bool ok, flushed, committed, cancelled;
    };
    const Case cases[] = {
        {Fail::Nothing, true, true, true, false},
        {Fail::Write, false, false, false, true},
        {Fail::ShortThenWrite, false, false, false, true},
        // A buffered write that reaches a full disk only when the buffer goes out.
        {Fail::Flush, false, true, false, true},
        {Fail::Commit, false, true, true, false},
    };
    const QByteArray bytes("0123456789");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fail));
        FailingDevice device;
        device.fail = c.fail;
        const auto reason = writeAllThenCommit(device, bytes);
        EXPECT_EQ(!reason.has_value(), c.ok);
        if (reason) {
            EXPECT_EQ(*reason, QStringLiteral("no room"));
        }
        EXPECT_EQ(device.flushed, c.flushed);
        EXPECT_EQ(device.committed, c.committed);
        EXPECT_EQ(device.cancelled, c.cancelled);
        if (c.ok) {
            EXPECT_EQ(device.written, bytes);
        }
    }
}

TEST(WriteAllThenCommit, ShortWritesAreContinued) {
    struct Halving : FailingDevice {
        qint64 write(const char* data, qint64 size) {
            ++writes;
            const qint64 n = size > 1 ? size / 2 : size;
            written.append(data, n);
            return n;
        }
    } device;
    const QByteArray bytes(1000, 'x');
    EXPECT_EQ(writeAllThenCommit(device, bytes), std::nullopt);
    EXPECT_EQ(device.written, bytes);
    EXPECT_GT(device.writes, 1);
    EXPECT_TRUE(device.committed);
}

#ifndef _WIN32
// A file size limit makes the system refuse bytes as a full disk does; a small file stays in
// the write buffer until the flush, where the refusal comes.
TEST(EveryWriter, RefusedBytesFailTheWriteAndKeepTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray old("the good old file");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Writer& w : kWriters) {
        for (const int lines : kLineCounts) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(lines));
            const QString path = dir.filePath(QString::fromLatin1(w.fileName));
            ASSERT_TRUE(writeBytes(path, old));
            const auto rows = timedRows(lines);
            struct rlimit small = saved;
            small.rlim_cur = 8;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            const auto error = w.write(path, rows);
            setrlimit(RLIMIT_FSIZE, &saved);
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->contains(QStringLiteral("保存できません"))) << error->toStdString();
            EXPECT_TRUE(error->contains(path)) << error->toStdString();
            EXPECT_EQ(readBytes(path), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QString::fromLatin1(w.fileName)});
            // With room again the same write goes through: the failure was the refusal.
            EXPECT_EQ(w.write(path, rows), std::nullopt);
            EXPECT_NE(readBytes(path), old);
            QFile::remove(path);
        }
    }
    std::signal(SIGXFSZ, oldHandler);
}
#endif

TEST(EveryWriter, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    lumicue::testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.reason();
    const QByteArray old("the good old file");
    for (const Writer& w : kWriters)
        ASSERT_TRUE(disk.place(QString::fromLatin1(w.fileName), old));
    ASSERT_TRUE(disk.fill());
    for (const Writer& w : kWriters) {
        for (const int lines : kLineCounts) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(lines));
            const QString path = disk.filePath(QString::fromLatin1(w.fileName));
            const auto error = w.write(path, timedRows(lines));
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->contains(QStringLiteral("元のファイルは変更していません")))
                << error->toStdString();
            EXPECT_EQ(readBytes(path), old);
        }
    }
}
