#include "cues/script_file.h"
#include "support/test_data.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(ScriptFileTest, ReadsEachEncodingOfTheDialogAndTheDrop) {
    struct Case {
        const char* file;
        TextEncoding encoding;
        QString text;
    };
    const Case cases[] = {
        {"lyrics_utf16le_bom.txt", TextEncoding::Utf16LE, kLyrics},
        {"lyrics_utf16le.txt", TextEncoding::Utf16LE, kLyrics},
        {"lyrics_utf8_bom.txt", TextEncoding::Utf8, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::Utf8, kLyrics},
        {"lyrics_cp932.txt", TextEncoding::ShiftJis, kLyricsFromCp932},
        {"cp932_invalid_bytes.txt", TextEncoding::ShiftJis, "[00:01]あ\uFFFD \uFFFD@い\r\n"},
        // A drop: the byte-order mark decides, else the ANSI code page (UTF-8 here).
        {"lyrics_utf8_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf16le_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf16be_bom.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::ByteOrderMark, kLyrics},
        {"utf8_invalid.txt", TextEncoding::ByteOrderMark, "[00:01]あ\uFFFD\uFFFDい\n"},
        {"lyrics_utf16le_bom.txt", TextEncoding::ByteOrderMarkElseUtf8, kLyrics},
        {"lyrics_utf8.txt", TextEncoding::ByteOrderMarkElseUtf8, kLyrics},
        // The wrong choice gives wrong text, not an error.
        {"lyrics_utf8.txt", TextEncoding::ShiftJis, {}},
    };
    for (const Case& c : cases) {
        const auto result = readScriptFile(scriptPath(c.file), c.encoding);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.file;
        if (!c.text.isNull())
            EXPECT_EQ(std::get<QString>(result), c.text) << c.file;
        else
            EXPECT_NE(std::get<QString>(result), kLyrics) << c.file;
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
        // A mark of another encoding is not skipped: it is decoded as text.
        {"\xEF\xBB\xBF"
         "a",
         TextEncoding::ShiftJis,
         {}},
        // An odd last byte of UTF-16 becomes a replacement character.
        {QByteArray("a\0b", 3), TextEncoding::Utf16LE, "a\uFFFD"},
    };
    for (const Case& c : cases) {
        const auto result = decodeScriptBytes(c.bytes, c.encoding);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        if (!c.text.isNull())
            EXPECT_EQ(std::get<QString>(result), c.text);
        else
            EXPECT_TRUE(std::get<QString>(result).endsWith(u'a'));
    }
}

TEST(ScriptFileTest, BadInputGivesAClearError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath("big.txt");
    {
        // 100 MB without writing 100 MB: a sparse file.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    }
    struct Case {
        QString path;
        TextEncoding encoding;
        const char* messagePart;
    };
    const Case cases[] = {
        {dir.filePath("missing.txt"), TextEncoding::Utf16LE, "ファイルを開けません"},
        {dir.path(), TextEncoding::Utf8, "フォルダー"},
        {"/dev/zero", TextEncoding::ShiftJis, "通常のファイルではない"},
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
    ASSERT_TRUE(writeFile(path, bytes));

    for (TextEncoding enc :
         {TextEncoding::Utf16LE, TextEncoding::ShiftJis, TextEncoding::ByteOrderMark}) {
        const auto result = readScriptFile(path, enc);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << int(enc);
        EXPECT_FALSE(std::get<QString>(result).isEmpty());
    }
    EXPECT_TRUE(std::holds_alternative<ReadError>(readScriptFile(path, TextEncoding::Utf8)));
}

TEST(ScriptFileTest, DialogOffersThreeEncodingsInOrder) {
    EXPECT_EQ(kOpenEncodingNames, QStringList({"UNICODE", "UTF8", "SHIFT-JIS"}));
    EXPECT_EQ(encodingFromDialogIndex(0), TextEncoding::Utf16LE);
    EXPECT_EQ(encodingFromDialogIndex(1), TextEncoding::Utf8);
    EXPECT_EQ(encodingFromDialogIndex(2), TextEncoding::ShiftJis);
}
