#include "settings/phrase_file.h"

#include "support/test_data.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

QStringList linesOf(const char* fixture) {
    const PhraseFileLoad file = loadPhraseFile(testDataPath(QStringLiteral("phrases/") + fixture));
    EXPECT_TRUE(file.exists) << fixture;
    EXPECT_TRUE(file.error.isEmpty()) << fixture;
    return file.lines;
}

QStringList u8(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out.append(QString::fromUtf8(t));
    return out;
}

} // namespace

TEST(PhraseFileTest, ByteOrderMarkAndLineBreaks) {
    const QStringList expected = u8({"[A]", "A1", "A2", "[B]", "B1"});
    for (const char* fixture :
         {"bom_crlf.def", "no_bom_lf.def", "cr_only.def", "mixed_no_final_break.def"})
        EXPECT_EQ(linesOf(fixture), expected) << fixture;
    EXPECT_EQ(linesOf("japanese.def"), u8({"[挨拶]", "こんにちは🎵", "〜よろしく−"}));
    EXPECT_EQ(splitPhraseFile(QByteArray("\xFF\xFE", 2)), QStringList());
    EXPECT_EQ(splitPhraseFile(QByteArray("\xFF\xFE\r\0\n\0\r\0", 8)), QStringList({"", ""}));
    // An odd last byte is no character.
    EXPECT_EQ(splitPhraseFile(QByteArray("A\0B", 3)), QStringList({"A"}));
}

TEST(PhraseFileTest, HeadingsAndPhrases) {
    struct Case {
        const char* fixture;
        QStringList headings;
        const char* name;
        QStringList phrases;
    };
    const Case cases[] = {
        {"bom_crlf.def", {"A", "B"}, "A", {"A1", "A2"}},
        {"bom_crlf.def", {"A", "B"}, "B", {"B1"}},
        {"bom_crlf.def", {"A", "B"}, "a", {}}, // names match with case
        {"before_heading.def", {"A"}, "A", {"A1"}},
        {"before_heading.def", {"A"}, "", {}}, // lines above the first heading: never offered
        {"empty_lines.def", {"A", "B"}, "A", {"A1", "", "A3", ""}},
        {"blank_after_bracket.def", {"Greetings]"}, "Greetings]", {"Hello"}},
        {"blank_after_bracket.def", {"Greetings]"}, "Greetings", {}},
        {"repeated_heading.def", {"A", "B", "A"}, "A", {"A1", "A2"}},
        {"short_headings.def", {"", "", "a"}, "", {"X", "Y"}},
        {"short_headings.def", {"", "", "a"}, "a", {"Z"}},
        {"utf8.def", {}, "A", {}},
    };
    for (const auto& c : cases) {
        const QStringList lines = linesOf(c.fixture);
        EXPECT_EQ(phraseHeadings(lines), c.headings) << c.fixture;
        EXPECT_EQ(phrasesUnder(lines, QString::fromUtf8(c.name)), c.phrases)
            << c.fixture << " / " << c.name;
    }
    EXPECT_EQ(phraseHeadings(linesOf("japanese.def")), u8({"挨拶"}));
    EXPECT_EQ(phrasesUnder(linesOf("japanese.def"), QString::fromUtf8("挨拶")),
              u8({"こんにちは🎵", "〜よろしく−"}));
}

TEST(PhraseFileTest, MissingAndUnreadableFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PhraseFileLoad missing = loadPhraseFile(dir.filePath("none.def"));
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.error.isEmpty());

    // A folder in the file's place exists but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.def"));
    const PhraseFileLoad unreadable = loadPhraseFile(dir.filePath("x.def"));
    EXPECT_TRUE(unreadable.exists);
    EXPECT_TRUE(unreadable.lines.isEmpty());
    EXPECT_TRUE(unreadable.error.contains("x.def")) << unreadable.error.toStdString();
}
