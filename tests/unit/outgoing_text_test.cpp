/*
 * Checks how a row's text is prepared for sending. composeOutgoingText puts an optional prefix and
 * count mark ahead of the row text. applyRepeatRule adds a full stop when a text equals the one
 * sent just before it. composeCopyText uses the prefix alone. The expected strings show the head
 * is the prefix followed directly by the mark, then one space only when that head is non-empty.
 */
#include "delivery/outgoing_text.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace lumicue;

// The prefix counts only when usePrefix is set and the prefix is non-empty. The mark counts only
// when useMark is set and the mark is non-empty. Note that usePrefix true with an empty prefix
// drops the mark as well: {true, "", true, "①"} gives "abc". With usePrefix false the mark still
// appears on its own, as in "① abc".
TEST(OutgoingTextTest, PrefixAndCountMarkTable) {
    struct Case {
        bool usePrefix;
        const char* prefix;
        bool useMark;
        const char* mark;
        const char* expected;
    };
    const Case cases[] = {
        {true, "♪", true, "①", "♪① abc"},   {true, "♪", true, "", "♪ abc"},
        {true, "♪", false, "①", "♪ abc"},   {true, "♪", false, "", "♪ abc"},
        {true, "", true, "①", "abc"},       {true, "", false, "①", "abc"},
        {false, "♪", true, "①", "① abc"},   {false, "", true, "⑳", "⑳ abc"},
        {false, "♪", true, "", "abc"},      {false, "♪", false, "①", "abc"},
        {true, "★☆", true, "⑤", "★☆⑤ abc"},
    };
    for (const Case& c : cases) {
        // Options are {usePrefix, prefix, useMark} in that order; the mark text itself is a
        // separate argument.
        const OutgoingOptions options{c.usePrefix, QString::fromUtf8(c.prefix), c.useMark};
        EXPECT_EQ(composeOutgoingText(QStringLiteral("abc"), QString::fromUtf8(c.mark), options),
                  QString::fromUtf8(c.expected))
            << c.usePrefix << " '" << c.prefix << "' " << c.useMark << " '" << c.mark << "'";
    }
}

// With an empty row text the head and its trailing space remain, giving "♪① ". With no prefix and
// an empty mark the head is empty, so no space is added and the result is empty.
TEST(OutgoingTextTest, EmptyRowTextKeepsTheHeadAndBlank) {
    const OutgoingOptions on{true, QStringLiteral("♪"), true};
    EXPECT_EQ(composeOutgoingText(QString(), QStringLiteral("①"), on), QStringLiteral("♪① "));
    EXPECT_EQ(composeOutgoingText(QString(), QString(), OutgoingOptions{false, {}, true}),
              QString());
}

TEST(OutgoingTextTest, RepeatRuleAppendsAFullStopOnlyToAnExactRepeat) {
    // Three sends of the same row: text, text + ".", then text again.
    QString last;
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        // Each call compares against the previous result, not against the plain text. The second
        // send equals "♪ abc" and becomes "♪ abc.". The third then differs from "♪ abc." and goes
        // out plain.
        last = applyRepeatRule(QStringLiteral("♪ abc"), last);
        sent << last;
    }
    EXPECT_EQ(sent, (QStringList{QStringLiteral("♪ abc"), QStringLiteral("♪ abc."),
                                 QStringLiteral("♪ abc")}));
    // The match is exact: a case difference or a trailing space makes the texts different.
    EXPECT_EQ(applyRepeatRule(QStringLiteral("abc"), QStringLiteral("ABC")), QStringLiteral("abc"));
    EXPECT_EQ(applyRepeatRule(QStringLiteral("abc"), QStringLiteral("abc ")),
              QStringLiteral("abc"));
    // Two empty texts are equal, so even an empty send gets the full stop.
    EXPECT_EQ(applyRepeatRule(QString(), QString()), QStringLiteral("."));
}

TEST(OutgoingTextTest, CopyTextUsesPrefixButNeverTheCountMark) {
    struct Case {
        bool usePrefix;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {{true, "♪", "♪ abc"}, {true, "", "abc"}, {false, "♪", "abc"}};
    // useMark is true in every case, yet there is no mark argument and no mark ever appears.
    for (const Case& c : cases)
        EXPECT_EQ(composeCopyText(QStringLiteral("abc"),
                                  OutgoingOptions{c.usePrefix, QString::fromUtf8(c.prefix), true}),
                  QString::fromUtf8(c.expected));
}
