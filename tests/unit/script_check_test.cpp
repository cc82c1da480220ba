#include "cues/script_check.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

struct Expected {
    int line;
    ScriptIssue issue;
};

std::vector<Expected> found(const QString& script, int limit) {
    std::vector<Expected> out;
    for (const auto& w : checkScript(script, limit)) {
        EXPECT_FALSE(w.message.isEmpty());
        out.push_back({w.line, w.issue});
    }
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.line == b.line && a.issue == b.issue;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{line " << e.line << ", issue " << static_cast<int>(e.issue) << "}";
}

using I = ScriptIssue;

} // namespace

TEST(ScriptCheckTest, FindsWhatGoesWrongOnStage) {
    struct Case {
        const char* script;
        int limit;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        // Clean scripts, with and without times, with a proper end mark time.
        {"[00:10]abc\n[00:12.50]def\n(00:13)ghi\n[00:20]@\n", 45, {}},
        {"abc\n\ndef\n", 45, {}},
        {"", 45, {}},
        // Lyrics in brackets are not tags.
        {"(Ah)\n[Chorus]\n(2)\n", 45, {}},
        // The limit counts the trimmed text, tags excluded; equal to the limit is fine.
        {"[00:10]  abcde  \nabcdef\n", 5, {{2, I::OverLimit}}},
        {"ab\n", 0, {{1, I::OverLimit}}},
        // 60 or more seconds or minutes.
        {"[00:60]a\n[01:75.00]b\n[75:00]c\n[59:59.99]d\n",
         45,
         {{1, I::TimeRejected}, {2, I::TimeRejected}, {3, I::TimeRejected}}},
        // The unset time is reported once, not also as rejected, end mark included.
        {"[00:10]a\n[99:99.99]b\n[99:99.99]@\n", 45, {{2, I::UnsetTime}, {3, I::UnsetTime}}},
        // Backwards against the last timed row; untimed and rejected rows are passed over.
        {"[00:10]a\nb\n[00:05]c\n[00:06]d\n[00:99]e\n[00:06]f\n(00:01)g\n",
         45,
         {{3, I::TimeBackwards}, {5, I::TimeRejected}, {7, I::TimeBackwards}}},
        // Equal times are not backwards.
        {"[00:10]a\n[00:10.00]b\n", 45, {}},
        // Tags out of order stay in the text.
        {"[00:10][00:20]abc\n(00:05)[00:06]abc\n[00:10] [00:20.50]x\n[00:10](00:12)ok\n",
         45,
         {{1, I::TagInText}, {2, I::TimeBackwards}, {2, I::TagInText}, {3, I::TagInText}}},
        // Mistyped tags.
        {"[0:10]abc\n[00:10 ]abc\n(1:02.5)x\n[００:１０]x\n［00:10］x\n[00:10abc\n",
         45,
         {{1, I::BrokenTag},
          {2, I::BrokenTag},
          {3, I::BrokenTag},
          {4, I::BrokenTag},
          {5, I::BrokenTag},
          {6, I::BrokenTag}}},
        // Ideographic spaces before a tag are no problem; CR LF and CR count lines alike.
        {"\u3000[00:10]a\r\n[0:20]b\r[00:05]c", 45, {{2, I::BrokenTag}, {3, I::TimeBackwards}}},
        // LRC ID tags heading a script that is not read as LRC; later ones are lyrics.
        {"[ti:夜空のうた]\n\n [ar:星野ミク]\n[offset:+500]\n[00:12.00]夜空\n[by:x]\n",
         45,
         {{1, I::LrcIdTag}, {3, I::LrcIdTag}, {4, I::LrcIdTag}}},
        {"前説\n[ti:x]\n", 45, {}},
        // Several findings on one line come in a fixed order.
        {"[00:70][00:20]abcdefgh\n",
         5,
         {{1, I::OverLimit}, {1, I::TimeRejected}, {1, I::TagInText}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.script), c.limit), c.expected) << c.script;
}

TEST(ScriptCheckTest, MessagesNameTheTimesAndLines) {
    const auto warnings =
        checkScript(QStringLiteral("[00:10]a\n[00:05]b\n(00:12)[00:20.50]c\n[0:10]d\n"), 45);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(warnings[0].message.contains(QStringLiteral("00:05.00")));
    EXPECT_TRUE(warnings[0].message.contains(QStringLiteral("00:10.00 on line 1")));
    EXPECT_TRUE(warnings[1].message.contains(QStringLiteral("[00:20.50]")));
    EXPECT_TRUE(warnings[2].message.contains(QStringLiteral("[0:10]d")));
}
