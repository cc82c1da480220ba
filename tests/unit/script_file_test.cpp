#include "cues/native_file_name.h"
#include "cues/script_file.h"
#include "support/file_bytes.h"
#include "support/test_data.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace lumicue;

namespace {

const QString kBom(QChar(0xFEFF));
const QString kLyrics = QStringLiteral("[00:10]〜君の声−①\r\n(00:12.50)ｱｲｳ 表示\r\n\r\nplain\r\n");
// Code page 932 has one code for 〜/～ and −/－; decoding gives the full-width forms.
const QString kLyricsFromCp932 =
    QStringLiteral("[00:10]～君の声－①\r\n(00:12.50)ｱｲｳ 表示\r\n\r\nplain\r\n");

QString scriptPath(const char* name) {
    return testDataPath(QStringLiteral("scripts/") + name);
}

// A file without a byte-order mark is read in the system's ANSI code page: UTF-8 on Linux,
// 932 on Japanese Windows.
enum class AnsiCodePage { Utf8, Cp932, Other };
AnsiCodePage ansiCodePage() {
    if (QString::fromLocal8Bit("\xE3\x81\x82") == u"あ")
        return AnsiCodePage::Utf8;
    if (QString::fromLocal8Bit("\x82\xA0") == u"あ")
        return AnsiCodePage::Cp932;
    return AnsiCodePage::Other;
}

bool startsWithAMark(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(3);
    return head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") ||
           head.startsWith("\xFE\xFF");
}

using lumicue::testing::writeBytes;

} // namespace

TEST(ScriptFileTest, ReadsEachEncodingOfTheDialogAndTheDrop) {
    struct Case {
        const char* file;
        TextEncoding encoding;
        QString text; // as read where the ANSI code page is UTF-8
    };
    const Case cases[] = {
        {"lyrics_utf16le_bom.txt", TextEncoding::Utf16LE, kLyrics},
        {"lyrics_utf16le.txt", TextEncoding::Utf16LE, kLyrics},
        {"lyrics_utf8_bom.txt", TextEncoding::Utf8, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::Utf8, kLyrics},
        {"lyrics_cp932.txt", TextEncoding::ShiftJis, kLyricsFromCp932},
        {"cp932_invalid_bytes.txt", TextEncoding::ShiftJis, "[00:01]あ\uFFFD \uFFFD@い\r\n"},
        // A drop: the byte-order mark decides, else the ANSI code page.
        {"lyrics_utf8_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf16le_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf16be_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"utf8_invalid.txt", TextEncoding::ByteOrderMark, "[00:01]あ\uFFFD\uFFFDい\n"},
        {"lyrics_utf16le_bom.txt", TextEncoding::ByteOrderMarkElseUtf8, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::ByteOrderMarkElseUtf8, kLyrics},
        // The wrong choice gives wrong text, not an error: UTF-8 read as code page 932 (the
        // text from Python's cp932 codec; a byte that starts no character becomes U+FFFD).
        {"lyrics_utf8.txt", TextEncoding::ShiftJis,
         "[00:10]縲懷菅縺ｮ螢ｰ竏停蔵\r\n(00:12.50)\uFFFDｽｱ\uFFFDｽｲ\uFFFDｽｳ 陦ｨ遉ｺ\r\n\r\nplain\r\n"},
    };
    const AnsiCodePage ansi = ansiCodePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = readScriptFile(scriptPath(c.file), c.encoding);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        QString expected = c.text;
        const bool unmarked =
            c.encoding == TextEncoding::ByteOrderMark && !startsWithAMark(scriptPath(c.file));
        if (unmarked && ansi == AnsiCodePage::Cp932) {
            // As if code page 932 had been chosen in the dialog.
            const auto asCp932 = readScriptFile(scriptPath(c.file), TextEncoding::ShiftJis);
            ASSERT_TRUE(std::holds_alternative<QString>(asCp932));
            expected = std::get<QString>(asCp932);
        } else if (unmarked && ansi == AnsiCodePage::Other) {
            continue; // no expectation for other code pages
        }
        EXPECT_EQ(std::get<QString>(result), expected);
    }
}

TEST(ScriptFileTest, OnlyTheFirstByteOrderMarkIsSkipped) {
    struct Case {
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xFE\xFF\xFE"
                    "a\0",
                    6),
         TextEncoding::Utf16LE, kBom + "a"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         TextEncoding::Utf8, kBom + "a"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         TextEncoding::ByteOrderMark, kBom + "a"},
        // A mark of another encoding is not skipped: it is decoded as text (EF has no
        // character in code page 932, BB and BF are half-width katakana).
        {"\xEF\xBB\xBF"
         "a",
         TextEncoding::ShiftJis, "\uFFFDｻｿa"},
    };
    for (const Case& c : cases) {
        const auto result = decodeScriptBytes(c.bytes, c.encoding);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_EQ(std::get<QString>(result), c.text);
    }
}

TEST(ScriptFileTest, BadInputGivesAClearError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath("big.txt");
    ASSERT_TRUE(lumicue::testing::sparseFile(big, 100LL * 1024 * 1024));
    struct Case {
        QString path;
        TextEncoding encoding;
        const char* messagePart;
    };
    const Case cases[] = {
        {dir.filePath("missing.txt"), TextEncoding::Utf16LE, "ファイルを開けません"},
        {dir.path(), TextEncoding::Utf8, "フォルダー"},
#ifdef _WIN32
        {"\\\\.\\NUL", TextEncoding::ShiftJis, "通常のファイルではない"},
#else
        {"/dev/zero", TextEncoding::ShiftJis, "通常のファイルではない"},
#endif
        {scriptPath("utf8_invalid.txt"), TextEncoding::Utf8, "UTF-8"},
        {scriptPath("utf8_invalid.txt"), TextEncoding::ByteOrderMarkElseUtf8, "UTF-8"},
        {scriptPath("lyrics_cp932.txt"), TextEncoding::Utf8, "UTF-8"},
        {big, TextEncoding::Utf16LE, "大きすぎます"},
    };
    for (const Case& c : cases) {
        const auto result = readScriptFile(c.path, c.encoding);
        ASSERT_TRUE(std::holds_alternative<ReadError>(result)) << c.path.toStdString();
        const QString message = std::get<ReadError>(result).message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.messagePart)))
            << c.path.toStdString() << ": " << message.toStdString();
    }
}

TEST(ScriptFileTest, BinaryFileDecodesWithoutCrashing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes(64 * 1024, '\0');
    QRandomGenerator rng(42);
    for (auto& b : bytes)
        b = static_cast<char>(rng.bounded(256));
    bytes.append('\xFF'); // odd length for UTF-16
    const QString path = dir.filePath("blob.bin");
    ASSERT_TRUE(writeBytes(path, bytes));

    // Code page 932 gives every byte a meaning: one character per byte or per two-byte pair.
    const auto cp932 = readScriptFile(path, TextEncoding::ShiftJis);
    ASSERT_TRUE(std::holds_alternative<QString>(cp932));
    EXPECT_GE(std::get<QString>(cp932).size(), bytes.size() / 2);
    EXPECT_LE(std::get<QString>(cp932).size(), bytes.size());
    // Everything else refuses it: odd UTF-16, NUL bytes without a mark, invalid UTF-8.
    for (TextEncoding enc : {TextEncoding::Utf16LE, TextEncoding::ByteOrderMark,
                             TextEncoding::ByteOrderMarkElseUtf8, TextEncoding::Utf8}) {
        const auto result = readScriptFile(path, enc);
        EXPECT_TRUE(std::holds_alternative<ReadError>(result)) << int(enc);
    }
}

TEST(ScriptFileTest, DamagedUtf16AndUnmarkedNulBytesAreErrors) {
    struct Case {
        const char* what;
        QByteArray bytes;
        TextEncoding encoding;
        QString text; // null: an error naming UTF-16
    };
    const auto b = [](const char* data, int size) { return QByteArray(data, size); };
    const Case cases[] = {
        {"odd length", b("a\0b", 3), TextEncoding::Utf16LE, {}},
        {"odd length after a mark",
         b("\xFF\xFE"
           "a\0b",
           5),
         TextEncoding::ByteOrderMark,
         {}},
        {"lone high surrogate at the end", b("a\0\x3D\xD8", 4), TextEncoding::Utf16LE, {}},
        {"high surrogate before a letter",
         b("\x3D\xD8"
           "a\0",
           4),
         TextEncoding::Utf16LE,
         {}},
        {"lone low surrogate",
         b("\x00\xDC"
           "a\0",
           4),
         TextEncoding::Utf16LE,
         {}},
        {"lone surrogate, big-endian",
         b("\xFE\xFF\xDC\x00", 4),
         TextEncoding::ByteOrderMarkElseUtf8,
         {}},
        {"surrogate pair", b("\x3D\xD8\x00\xDE", 4), TextEncoding::Utf16LE, "\U0001F600"},
        // UTF-16 without its mark: NUL bytes where the text was guessed to be 8-bit.
        {"unmarked UTF-16, tool",
         b("[\x00"
           "0\x00",
           4),
         TextEncoding::ByteOrderMarkElseUtf8,
         {}},
        {"unmarked UTF-16, drop",
         b("[\x00"
           "0\x00",
           4),
         TextEncoding::ByteOrderMark,
         {}},
        // A chosen encoding is taken at its word.
        {"NUL in chosen UTF-8", b("a\0b", 3), TextEncoding::Utf8, QString("a") + QChar(0) + "b"},
        {"NUL in chosen code page 932", b("a\0", 2), TextEncoding::ShiftJis,
         QString("a") + QChar(0)},
        {"NUL after a UTF-8 mark",
         b("\xEF\xBB\xBF"
           "a\0",
           5),
         TextEncoding::ByteOrderMark, QString("a") + QChar(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = decodeScriptBytes(c.bytes, c.encoding);
        if (c.text.isNull()) {
            ASSERT_TRUE(std::holds_alternative<ReadError>(result));
            EXPECT_TRUE(std::get<ReadError>(result).message.contains("UTF-16"))
                << std::get<ReadError>(result).message.toStdString();
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), c.text);
        }
    }
}

TEST(ScriptFileTest, DialogOffersThreeEncodingsInOrder) {
    EXPECT_EQ(kOpenEncodingNames, QStringList({"UNICODE", "UTF8", "SHIFT-JIS"}));
    EXPECT_EQ(encodingFromDialogIndex(0), TextEncoding::Utf16LE);
    EXPECT_EQ(encodingFromDialogIndex(1), TextEncoding::Utf8);
    EXPECT_EQ(encodingFromDialogIndex(2), TextEncoding::ShiftJis);
}

TEST(ScriptFileTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
    struct Case {
        QByteArray native;
        QString name; // null: holds kept bytes
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"\xE6\xAD\x8C.txt", "歌.txt"},
        {"\xF0\x9F\x8E\xB5", "\U0001F3B5"},
        {"\x89\xCC.txt", {}},         // Shift_JIS 歌
        {"a\xE6\xAD", {}},            // cut short
        {"\xC0\xAF", {}},             // overlong '/'
        {"\xED\xA0\x80", {}},         // an encoded surrogate
        {"\xF4\x90\x80\x80", {}},     // past U+10FFFF
        {"\xFF\xE6\xAD\x8C\x80", {}}, // valid text between bad bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native.toHex().toStdString());
        const QString name = fileNameFromNative(c.native);
        EXPECT_EQ(fileNameToNative(name), c.native);
        EXPECT_EQ(holdsKeptBytes(name), c.name.isNull());
        if (!c.name.isNull()) {
            EXPECT_EQ(name, c.name);
        }
    }
    EXPECT_EQ(fileNameFromNative("\xFF\xE6\xAD\x8C\x80").mid(1, 1), "歌");
}

// Byte names are a POSIX matter: Windows names are UTF-16.
#ifndef _WIN32
TEST(ScriptFileTest, ReadsAFileWhoseNameIsNotUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder and a file named in Shift_JIS (歌 and 詞), as unpacked from a Windows archive.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x89\xCC";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + "/\x8E\x8C.txt";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "[00:01]a\n", 9), 9);
    ::close(fd);

    const auto result = readScriptFile(fileNameFromNative(file), TextEncoding::Utf8);
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(std::get<QString>(result), "[00:01]a\n");
    // The name Qt would make of those bytes names no file.
    EXPECT_TRUE(std::holds_alternative<ReadError>(
        readScriptFile(QFile::decodeName(file), TextEncoding::Utf8)));
}
#endif

TEST(ScriptFileTest, OverlongLinesAreSplitWithANotice) {
    const qsizetype max = kMaxScriptLineChars;
    const QString full(max, u'x');
    const QString pair = QStringLiteral("\U0001F3B5");
    struct Case {
        const char* what;
        QString text;
        QString split; // null: unchanged, no notice
        const char* noticePart;
    };
    const Case cases[] = {
        {"short lines", "a\n\nb\n", {}, ""},
        {"exactly the limit", "a\n" + full + "\n", {}, ""},
        {"two and a half times", "a\n" + full + full + full.first(max / 2) + "\nb\n",
         "a\n" + full + "\n" + full + "\n" + full.first(max / 2) + "\nb\n", "最初は 2 行目"},
        {"last line without a break", full + "y", full + "\ny", "1 行"},
        {"two long lines", full + "1\nok\n" + full + "2", full + "\n1\nok\n" + full + "\n2",
         "2 行"},
        // Both halves of a character stay on one line.
        {"pair across the cut", full.first(max - 1) + pair + "z",
         full.first(max - 1) + "\n" + pair + "z", "1 行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString notice = "stale";
        const QString result = splitOverlongLines(c.text, &notice);
        if (c.split.isNull()) {
            EXPECT_EQ(result, c.text);
            EXPECT_TRUE(notice == "stale");
            continue;
        }
        EXPECT_EQ(result, c.split);
        EXPECT_TRUE(notice.contains(QString::fromUtf8(c.noticePart))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QString::number(max))) << notice.toStdString();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("long.txt");
    ASSERT_TRUE(writeBytes(path, ("[00:01]" + full + "\r\nb\r\n").toUtf8()));
    QString notice = "stale";
    const auto text = readScriptText(path, TextEncoding::Utf8, &notice);
    ASSERT_TRUE(std::holds_alternative<QString>(text));
    EXPECT_EQ(std::get<QString>(text),
              "[00:01]" + full.first(max - 7) + "\n" + full.first(7) + "\nb\n");
    EXPECT_TRUE(notice.contains("1 行目")) << notice.toStdString();
    ASSERT_TRUE(writeBytes(path, "a\r\nb\r\n"));
    EXPECT_EQ(std::get<QString>(readScriptText(path, TextEncoding::Utf8, &notice)), "a\nb\n");
    EXPECT_TRUE(notice.isEmpty()); // cleared when nothing was split
}
