#include "settings/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

QByteArray utf16le(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// A file without a byte-order mark is in the system's ANSI code page (UTF-8 on Linux, 932 on
// Japanese Windows), as the profile functions read it.
QByteArray ansi(const QString& text) {
    return text.toLocal8Bit();
}

} // namespace

TEST(IniFileTest, ParseProfileInteger) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"0x1f", 31},
        {"0X1F", 31},
        {"$FF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"0x1g", std::nullopt},
        {"１２", std::nullopt}, // full-width digits are no number
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseProfileInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Every read rule over one file: case, first section wins, comments are no keys, blanks and
// quotes, numbers and their defaults, booleans.
TEST(IniFileTest, ReadsAsTheProfileFunctions) {
    const QString text = "; Top=5 is a comment, not a key\r\n"
                         "[Form]\r\n"
                         ";Top=5\r\n"
                         "Top=12\r\n"
                         " left = 0x1F \r\n"
                         "HEIGHT=$10\r\n"
                         "Width=abc\r\n"
                         "Neg=-5\r\n"
                         "Big=2147483648\r\n"
                         "Empty=\r\n"
                         "  [copy]  \r\n"
                         "NEXT=2\r\n"
                         "Off=0\r\n"
                         "Word=yes\r\n"
                         "[TEXT]\r\n"
                         "INFO1 =  \"  quoted  \"  \r\n"
                         "INFO2='single'\r\n"
                         "Mixed=\"mismatched'\r\n"
                         "Lone=\"\r\n"
                         "Inner=a \"b\" c\r\n"
                         "Wide=\xE3\x80\x80\xE5\x85\xA8\xE8\xA7\x92\xE3\x80\x80\r\n"
                         "Eq=a=b\r\n"
                         "[Form]\r\n"
                         "Top=99\r\n"
                         "Extra=1";
    enum Kind { Str, Int, Bool };
    struct Case {
        const char* section;
        const char* key;
        Kind kind;
        const char* expected; // string value, or the number's decimal text
        int defaultValue = 7;
    };
    const Case cases[] = {
        {"form", "top", Int, "12"},
        {"FORM", "LEFT", Int, "31"},
        {"Form", "Height", Int, "16"},
        {"Form", "Width", Int, "7"},
        {"Form", "Neg", Int, "-5"},
        {"Form", "Big", Int, "7"},
        {"Form", "Empty", Int, "7"},
        {"Form", "Depth", Int, "7"},
        {"Nope", "Top", Int, "7"},
        {"Form", "Extra", Int, "7"}, // only the first [Form] counts
        {"Copy", "next", Bool, "1", 0},
        {"Copy", "Off", Bool, "0", 1},
        {"Copy", "Word", Bool, "0", 0},
        {"Copy", "Word", Bool, "1", 1},
        {"Copy", "Missing", Bool, "1", 1},
        {"text", "info1", Str, "  quoted  "},
        {"TEXT", "INFO2", Str, "single"},
        {"TEXT", "Mixed", Str, "\"mismatched'"},
        {"TEXT", "Lone", Str, "\""},
        {"TEXT", "Inner", Str, "a \"b\" c"},
        {"TEXT", "Wide", Str, "\xE3\x80\x80\xE5\x85\xA8\xE8\xA7\x92\xE3\x80\x80"},
        {"TEXT", "Eq", Str, "a=b"},
        {"TEXT", "Missing", Str, ""},
    };
    for (const QByteArray& bytes : {ansi(text), utf16le(text), ansi(text).replace("\r\n", "\n")}) {
        const IniFile ini = IniFile::fromBytes(bytes);
        for (const auto& c : cases) {
            const QString section = QString::fromUtf8(c.section);
            const QString key = QString::fromUtf8(c.key);
            QString got;
            switch (c.kind) {
            case Str:
                got = ini.readString(section, key, QString());
                break;
            case Int:
                got = QString::number(ini.readInteger(section, key, c.defaultValue));
                break;
            case Bool:
                got = ini.readBool(section, key, c.defaultValue != 0) ? "1" : "0";
                break;
            }
            EXPECT_EQ(got, QString::fromUtf8(c.expected))
                << c.section << "/" << c.key << " in " << bytes.left(4).toHex().constData();
        }
    }
}

TEST(IniFileTest, LongValueIsCutTo2047) {
    const QString value(3000, u'あ');
    for (const QByteArray& bytes : {ansi("[TEXT]\r\nINFO1=" + value + "\r\n"),
                                    utf16le("[TEXT]\r\nINFO1=\"" + value + "\"\r\n")}) {
        const QString read = IniFile::fromBytes(bytes).readString("TEXT", "INFO1", QString());
        EXPECT_EQ(read, value.left(2047));
    }
}

// Writing replaces the key's value or adds what is missing; every other byte stays.
TEST(IniFileTest, WritesOnlyTheKeysLine) {
    struct Write {
        const char* section;
        const char* key;
        int value;
    };
    struct Case {
        const char* name;
        QByteArray before;
        std::vector<Write> writes;
        QByteArray after;
    };
    const Case cases[] = {
        {"new file",
         "",
         {{"Form", "Top", 1}, {"Form", "Left", -2}, {"COPY", "NEXT", 1}},
         "[Form]\r\nTop=1\r\nLeft=-2\r\n\r\n[COPY]\r\nNEXT=1\r\n"},
        {"replace keeps the key's spelling, comments and foreign sections",
         "; mine\r\n[Other]\r\nTop=5\r\n\r\n[form]\r\n top = 0x10 \r\n; note\r\nLEFT=3\r\n",
         {{"Form", "Top", 40}, {"Form", "Left", 9}},
         "; mine\r\n[Other]\r\nTop=5\r\n\r\n[form]\r\ntop=40\r\n; note\r\nLEFT=9\r\n"},
        {"a missing key goes after the section's last line, before the blank separator",
         "[Form]\r\nTop=1\r\n\r\n\r\n[Display]\r\nTop=2\r\n",
         {{"Form", "Width", 620}},
         "[Form]\r\nTop=1\r\nWidth=620\r\n\r\n\r\n[Display]\r\nTop=2\r\n"},
        {"a missing section is appended; a last line without break gets one",
         "[Form]\r\nTop=1",
         {{"Display", "Width", 500}},
         "[Form]\r\nTop=1\r\n\r\n[Display]\r\nWidth=500\r\n"},
        {"LF files get LF lines",
         "[Form]\nTop=1\n",
         {{"Form", "Left", 2}, {"COPY", "NEXT", 0}},
         "[Form]\nTop=1\nLeft=2\n\n[COPY]\nNEXT=0\n"},
        {"only the first of two equal sections is written",
         "[A]\r\nx=1\r\n[a]\r\nx=2\r\n",
         {{"A", "X", 3}, {"A", "y", 4}},
         "[A]\r\nx=3\r\ny=4\r\n[a]\r\nx=2\r\n"},
        {"bytes that are no text in the code page survive untouched",
         "[Other]\r\nName=\xFF\xFE\x81\r\n[Form]\r\nTop=1\r\n",
         {{"Form", "Top", 2}},
         "[Other]\r\nName=\xFF\xFE\x81\r\n[Form]\r\nTop=2\r\n"},
        {"a UTF-8 byte-order mark stays",
         "\xEF\xBB\xBF[Form]\r\nTop=1\r\n",
         {{"form", "top", 3}},
         "\xEF\xBB\xBF[Form]\r\nTop=3\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini = IniFile::fromBytes(c.before);
        for (const auto& w : c.writes)
            ini.writeInteger(w.section, w.key, w.value);
        EXPECT_EQ(ini.toBytes(), c.after) << c.name;
    }
}

TEST(IniFileTest, Utf16FileStaysUtf16AndBooleansAreOneAndZero) {
    const QString before =
        QStringLiteral("; 設定\r\n[COPY]\r\nNEXT=0\r\n[その他]\r\n値=テキスト\r\n");
    IniFile ini = IniFile::fromBytes(utf16le(before));
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf16Le);
    EXPECT_EQ(ini.readString(QStringLiteral("その他"), QStringLiteral("値"), {}),
              QStringLiteral("テキスト"));
    ini.writeBool("COPY", "NEXT", true);
    ini.writeBool("COPY", "Other", false);
    EXPECT_EQ(ini.toBytes(),
              utf16le(QStringLiteral(
                  "; 設定\r\n[COPY]\r\nNEXT=1\r\nOther=0\r\n[その他]\r\n値=テキスト\r\n")));
}

TEST(IniFileTest, SaveAndLoadFromDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.INI");

    IniFile::LoadStatus status = IniFile::LoadStatus::Loaded;
    IniFile ini = IniFile::load(path, &status);
    EXPECT_EQ(status, IniFile::LoadStatus::Missing);
    ini.writeInteger("Form", "Top", 12);
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(IniFile::load(path, &status).readInteger("Form", "Top", 0), 12);
    EXPECT_EQ(status, IniFile::LoadStatus::Loaded);
    // Only the finished file is left behind, no temporary one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.INI"});

    QString error;
    EXPECT_FALSE(ini.save(dir.filePath("missing/a.INI"), &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("b.INI"));
    IniFile::load(dir.filePath("b.INI"), &status, &error);
    EXPECT_EQ(status, IniFile::LoadStatus::Unreadable);
}
