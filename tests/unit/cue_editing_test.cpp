// Join, split, end mark, modes and the way back to script text, on the cue list model.
#include "cues/cue_editing.h"
#include "cues/script_format.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

const QString kDisp = QStringLiteral("表示");

CueRow row(const QString& time, const QString& text, const QString& pre = {},
           const QString& mode = {}) {
    CueRow r;
    r.time = time;
    r.text = text;
    r.pre = pre;
    r.mode = mode;
    return r;
}

void fill(CueListModel& list, const std::vector<CueRow>& rows) {
    list.resetRows(rows);
}

QStringList texts(const CueListModel& list) {
    QStringList out;
    for (const CueRow& r : list.rows())
        out << r.text;
    return out;
}

QStringList times(const CueListModel& list) {
    QStringList out;
    for (const CueRow& r : list.rows())
        out << r.time;
    return out;
}

} // namespace

TEST(Join, JoinsOnlyWhenTheTextFitsTheLimit) {
    const QString emoji = QStringLiteral("😀"); // two UTF-16 code units
    struct Case {
        int limit;
        QString first, next;
        bool joins;
    };
    const Case cases[] = {
        {45, QString(20, u'a'), QString(24, u'b'), true},
        {45, QString(20, u'a'), QString(25, u'b'), false},
        {45, QString(20, u'a'), emoji.repeated(12), true},
        {45, QString(20, u'a'), emoji.repeated(12) + "b", false},
        {3, "a", "b", true},
        {2, "a", "b", false},
        {46, QString(45, u'a'), "", true},
    };
    for (const Case& c : cases) {
        CueListModel list;
        fill(list, {row("", c.first), row("", c.next), row("", "tail")});
        int countIndex = 1;
        EXPECT_EQ(joinWithNext(list, 0, c.limit, countIndex), c.joins) << c.limit;
        ASSERT_EQ(list.size(), 3);
        if (c.joins) {
            // The recompute trims the space left by an empty next text.
            const QString joined = (c.first + " " + c.next).trimmed();
            EXPECT_EQ(texts(list), QStringList({joined, "tail", ""}));
            EXPECT_EQ(list.row(0).charCount, QString::number(joined.size()));
        } else {
            EXPECT_EQ(texts(list), QStringList({c.first, c.next, "tail"}));
        }
    }
}

TEST(Join, FirstRowKeepsTimeModeAndMarkAndAnEmptyRowEndsTheList) {
    CueListModel list;
    fill(list, {row("00:01.00", "abc", "①", kDisp), row("00:02.00", "def", "②"),
                row("00:03.00", "ghi", "③")});
    int countIndex = 7;
    ASSERT_TRUE(joinWithNext(list, 0, 45, countIndex));
    ASSERT_EQ(list.size(), 3);
    const CueRow& joined = list.row(0);
    EXPECT_EQ(joined.text, "abc def");
    EXPECT_EQ(joined.time, "00:01.00");
    EXPECT_EQ(joined.pre, "①");
    EXPECT_EQ(joined.mode, kDisp);
    EXPECT_EQ(joined.charCount, "7");
    EXPECT_EQ(joined.byteCount, "7");
    EXPECT_EQ(list.row(1).text, "ghi");
    EXPECT_EQ(list.row(1).pre, "③");
    const CueRow& appended = list.row(2);
    for (int field = 1; field <= 6; ++field)
        EXPECT_EQ(cueField(appended, field), QString()) << field;
}

TEST(Join, LastRowOrNoRowChangesNothing) {
    CueListModel list;
    const std::vector<CueRow> rows = {row("00:01.00", "a", "①"), row("", "b")};
    fill(list, rows);
    int countIndex = 1;
    for (int selected : {1, -1, 2}) {
        EXPECT_FALSE(joinWithNext(list, selected, 45, countIndex));
        EXPECT_EQ(texts(list), QStringList({"a", "b"}));
    }
}

TEST(Split, FirstLineStaysOthersFollowAsNewRows) {
    struct Case {
        CueRow selected;
        QStringList lines;
        QStringList
            texts; // the whole list afterwards: the row before, the split rows, the row after
        QString newTime;
    };
    const Case cases[] = {
        {row("00:10.00", "one two three", "③"),
         {"one", "two", "three"},
         {"before", "one", "two", "three", "after"},
         "99:99.99"},
        {row("", "one two", ""), {"one", "two"}, {"before", "one", "two", "after"}, ""},
        {row("00:10.00", "old", "③", kDisp),
         {"new", "  spaced\t"},
         {"before", "new", "spaced", "after"},
         "99:99.99"},
        // Lines are taken as typed: tags stay text, ideographic spaces stay.
        {row("00:10.00", "x", "③"),
         {"x", "[00:20]y", "\u3000z"},
         {"before", "x", "[00:20]y", "\u3000z", "after"},
         "99:99.99"},
        {row("00:10.00", "old", "③"), {}, {"before", "", "after"}, ""},
        {row("00:10.00", "old", "③"), {"edited"}, {"before", "edited", "after"}, ""},
    };
    for (const Case& c : cases) {
        CueListModel list;
        fill(list, {row("00:01.00", "before", "①"), c.selected, row("00:20.00", "after", "④")});
        int countIndex = 9;
        splitRow(list, 1, c.lines, 45, countIndex);
        ASSERT_EQ(texts(list), c.texts);
        const CueRow& first = list.row(1);
        EXPECT_EQ(first.time, c.selected.time);
        EXPECT_EQ(first.pre, c.selected.pre);
        EXPECT_EQ(first.mode, c.selected.mode);
        EXPECT_EQ(first.charCount, QString::number(first.text.size()));
        for (int i = 2; i < list.size() - 1; ++i) {
            EXPECT_EQ(list.row(i).time, c.newTime) << i;
            EXPECT_EQ(list.row(i).pre, QString()) << i;
            EXPECT_EQ(list.row(i).mode, QString()) << i;
            EXPECT_EQ(list.row(i).charCount, QString::number(list.row(i).text.size())) << i;
        }
        EXPECT_EQ(list.row(list.size() - 1).pre, "④");
    }
}

TEST(EndMark, AppendsUnsetTimeAndAtSignEachTime) {
    CueListModel list;
    fill(list, {row("00:01.00", "a", "①")});
    appendEndMark(list);
    appendEndMark(list);
    ASSERT_EQ(list.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(list.row(i).time, "99:99.99");
        EXPECT_EQ(list.row(i).text, "@");
        EXPECT_EQ(list.row(i).charCount, QString());
        EXPECT_EQ(list.row(i).byteCount, QString());
        EXPECT_EQ(list.row(i).pre, QString());
        EXPECT_EQ(list.row(i).mode, QString());
    }
}

TEST(Modes, BulkCommandsTouchOnlyTimedRows) {
    CueListModel list;
    fill(list, {row("00:01.00", "a"), row("", "b"), row("99:99.99", "c"), row("", "d", "", kDisp)});
    setModeOfTimedRows(list, kDisp);
    QStringList modes;
    for (const CueRow& r : list.rows())
        modes << r.mode;
    EXPECT_EQ(modes, QStringList({kDisp, "", kDisp, kDisp}));
    setModeOfTimedRows(list, QString());
    modes.clear();
    for (const CueRow& r : list.rows())
        modes << r.mode;
    EXPECT_EQ(modes, QStringList({"", "", "", kDisp}));
}

TEST(BackToScript, TrailingEmptyRowsGoAndTimedRowsGetTags) {
    CueListModel list;
    fill(list, {row("00:01.00", "a", "①"), row("", ""), row("00:02.50", "b", "②", kDisp),
                row("", "c", "", kDisp), row("99:99.99", ""), row("", ""), row("", "")});
    EXPECT_EQ(removeTrailingEmptyRows(list), 3);
    EXPECT_EQ(scriptTextForMemo(list), "[00:01.00]a\n\n(00:02.50)b\nc\n");
    // The memo text imports back to the same times, modes and texts.
    const auto again = importScript(scriptTextForMemo(list), 45);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2].time, "00:02.50");
    EXPECT_EQ(again[2].mode, kDisp);
    EXPECT_EQ(again[3].mode, QString()); // no tag carries the mode of a row without time

    CueListModel empty;
    fill(empty, {row("00:01.00", ""), row("", "")});
    EXPECT_EQ(removeTrailingEmptyRows(empty), 2);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(times(empty), QStringList());
}
