#include "cues/cue_list_model.h"
#include "cues/cue_row.h"
#include "support/wine.h"

#include <QBrush>
#include <QColor>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

QString repeated(char16_t c, int n) {
    return QString(n, QChar(c));
}

} // namespace

TEST(CueRowTest, RecomputeCountsAndLimitMark) {
    struct Case {
        QString text;
        int limit;
        QString wantText;
        QString wantChars;
        QString wantBytes;
    };
    const Case cases[] = {
        {repeated(u'a', 45), 45, repeated(u'a', 45), "45", "45"},
        {repeated(u'a', 46), 45, repeated(u'a', 46), "×46", "46"},
        {repeated(u'あ', 46), lineLimitFromText("abc"), repeated(u'あ', 46), "46", "92"},
        {repeated(u'あ', 47), lineLimitFromText("abc"), repeated(u'あ', 47), "×47", "94"},
        {"x", 0, "x", "×1", "1"},
        {"", 0, "", "0", "0"},
        {"ｱｲｳ", 45, "ｱｲｳ", "3", "3"},
        {"あいう", 45, "あいう", "3", "6"},
        {"abc", 45, "abc", "3", "3"},
        {"  ab  ", 45, "ab", "2", "2"},
        {"\tab\r\n", 45, "ab", "2", "2"},
        {QString(QChar(0)) + "ab" + QChar(0x1F), 45, "ab", "2", "2"},
        // The ideographic space is not a blank here; import replaces it before.
        {"\u3000ab\u3000", 45, "\u3000ab\u3000", "4", "6"},
        {"a b", 45, "a b", "3", "3"},
    };
    for (const Case& c : cases) {
        CueRow row;
        row.text = c.text;
        row.time = "00:01.00";
        row.mode = kDisplayMode;
        int countIndex = 1;
        recomputeRow(row, c.limit, countIndex);
        EXPECT_EQ(row.text, c.wantText) << c.text.toStdString();
        EXPECT_EQ(row.charCount, c.wantChars) << c.text.toStdString();
        EXPECT_EQ(row.byteCount, c.wantBytes) << c.text.toStdString();
        // Time and mode are never touched by the recompute.
        EXPECT_EQ(row.time, "00:01.00");
        EXPECT_EQ(row.mode, kDisplayMode);
    }
}

// Outside the BMP: two code units against the limit, one unmappable byte.
TEST(CueRowTest, CharacterOutsideTheBmpCountsTwoUnitsAndOneByte) {
    if (lumicue::testing::runningUnderWine())
        GTEST_SKIP() << "Wine writes a default byte for each half of a surrogate pair";
    CueRow row;
    row.text = "\U0001F600";
    int countIndex = 1;
    recomputeRow(row, 1, countIndex);
    EXPECT_EQ(row.charCount, "×2");
    EXPECT_EQ(row.byteCount, "1");
}

TEST(CueRowTest, LineLimitFromText) {
    struct Case {
        const char* text;
        int limit;
    };
    const Case cases[] = {
        {"45", 45},  {"0", 0},    {"100", 100}, {"abc", 46},         {"", 46},
        {"4.5", 46}, {" 45", 46}, {"45 ", 46},  {"99999999999", 46}, {"0x10", 46},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineLimitFromText(QString::fromUtf8(c.text)), c.limit) << c.text;
}

TEST(CueRowTest, CountMarksRunOneToTwentyAndWrap) {
    int index = 1;
    for (int k = 1; k <= 45; ++k) {
        const QString mark = takeCountMark(index);
        const int expected = (k - 1) % 20 + 1;
        ASSERT_EQ(mark, QString(QChar(char16_t(0x2460 + expected - 1)))) << k;
        ASSERT_GE(index, 1);
        ASSERT_LE(index, 20);
    }
    EXPECT_EQ(QString(QChar(0x2460)), "①");
    EXPECT_EQ(QString(QChar(0x2473)), "⑳");
}

TEST(CueRowTest, RowsWithoutTimeTakeNoMark) {
    // time, none, time, unset time, none, time
    const QString times[] = {"00:01.00", "", "00:02.00", kUnsetTime, "", "00:03.00"};
    const QString want[] = {"①", "", "②", "③", "", "④"};
    int index = 1;
    for (int i = 0; i < 6; ++i) {
        CueRow row;
        row.time = times[i];
        row.pre = "⑨"; // a stale mark is replaced or cleared
        recomputeRow(row, 45, index);
        EXPECT_EQ(row.pre, want[i]) << i;
    }
    EXPECT_EQ(index, 5);
}

TEST(CueRowTest, FieldAccessorsByNumber) {
    CueRow row{"00:01.00", "3", "①", "abc", "3", kDisplayMode};
    const QString want[] = {"", "abc", "3", "3", "00:01.00", "①", kDisplayMode, ""};
    for (int field = 0; field <= 7; ++field)
        EXPECT_EQ(cueField(row, field), want[field]) << field;

    for (int field = 1; field <= 6; ++field) {
        CueRow changed = row;
        setCueField(changed, field, "new");
        for (int other = 1; other <= 6; ++other)
            EXPECT_EQ(cueField(changed, other), other == field ? QString("new") : want[other])
                << field << " " << other;
    }
    for (int field : {0, 7, -1}) {
        CueRow changed = row;
        setCueField(changed, field, "new");
        for (int other = 1; other <= 6; ++other)
            EXPECT_EQ(cueField(changed, other), want[other]) << field;
    }
}

TEST(CueListModelTest, ColumnsRowColourAndOutOfRangeAccess) {
    CueListModel model;
    model.appendRow({"00:01.00", "3", "①", "abc", "3", ""});
    model.appendRow({"00:02.00", "3", "②", "def", "3", kDisplayMode});

    ASSERT_EQ(model.columnCount(), 6);
    const char* headers[] = {"時間", "文字数", "Pre", "文字列", "バイト数", "Mode"};
    const char* row1[] = {"00:02.00", "3", "②", "def", "3", "表示"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromUtf8(headers[c]));
        EXPECT_EQ(model.data(model.index(1, c), Qt::DisplayRole).toString(),
                  QString::fromUtf8(row1[c]));
        EXPECT_EQ(model.data(model.index(0, c), Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(0, 0, 0));
        EXPECT_EQ(model.data(model.index(1, c), Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(0, 0, 255));
    }

    EXPECT_EQ(model.field(2, 1), "");
    EXPECT_EQ(model.field(-1, 1), "");
    model.setField(5, 1, "x");
    model.setField(0, 9, "x");
    EXPECT_EQ(model.size(), 2);
    EXPECT_EQ(model.field(0, 1), "abc");
    model.setField(1, 6, "");
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 0));
}

TEST(CueListModelTest, ListShowsLongTextsShortenedButKeepsThemWhole) {
    const QString pair = QStringLiteral("\U0001F3B5");
    struct Case {
        const char* what;
        QString text;
        QString shown;
    };
    const QString limit(CueListModel::kShownTextChars, u'あ');
    const Case cases[] = {
        {"at the limit", limit, limit},
        {"one past", limit + u'い', limit + QChar(0x2026)},
        {"a million", QString(1'000'000, u'x'),
         QString(CueListModel::kShownTextChars, u'x') + QChar(0x2026)},
        // The cut never leaves half a character.
        {"pair at the end", limit.first(CueListModel::kShownTextChars - 2) + pair,
         limit.first(CueListModel::kShownTextChars - 2) + pair},
        {"pair across the cut", limit.first(CueListModel::kShownTextChars - 1) + pair,
         limit.first(CueListModel::kShownTextChars - 1) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CueListModel model;
        model.appendRow({"00:01.00", "", "", c.text, "", ""});
        EXPECT_EQ(model.data(model.index(0, CueListModel::ColText), Qt::DisplayRole).toString(),
                  c.shown);
        EXPECT_EQ(model.field(0, 1), c.text);
        EXPECT_EQ(model.row(0).text, c.text);
    }
}
