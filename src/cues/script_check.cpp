#include "cues/script_check.h"

#include "cues/lrc_format.h"
#include "cues/script_format.h"
#include "cues/time_text.h"

#include <QCoreApplication>
#include <optional>

namespace lumicue {
namespace {

bool isTimeDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
}
bool isTimeColon(QChar c) {
    return c == u':' || c == u'：';
}
bool isTimeFiller(QChar c) {
    return c == u'.' || c == u'．' || c == u' ' || c == u'\t';
}

// "[0:10]", "[00:10 ]", "(1:02.5)", "[００:１０]", "[00:10abc": an opening bracket followed by
// digits and a colon and nothing but time characters up to the close or the first letter.
// "(Ah)" or "[Chorus]" or "(2)" are lyrics and pass.
bool looksLikeBrokenTag(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar open = text.front();
    if (open != u'[' && open != u'(' && open != u'［' && open != u'（')
        return false;
    bool digit = false;
    bool colon = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isTimeDigit(c))
            digit = true;
        else if (isTimeColon(c))
            colon = true;
        else if (!isTimeFiller(c))
            break;
    }
    return digit && colon;
}

// The tick compares time texts as strings; the clock text never passes "59:59.99".
bool neverComesDue(const QString& time) {
    return time > QStringLiteral("59:59.99");
}

} // namespace

std::vector<ScriptWarning> checkScript(const QString& text, int lineLimit) {
    std::vector<ScriptWarning> out;
    const std::vector<CueRow> rows = importScript(text, lineLimit);
    std::optional<std::int64_t> previousValue;
    QString previousTime;
    int previousLine = 0;
    bool atTop = true; // only blank lines and LRC ID tags so far

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CueRow& row = rows[i];
        const int line = static_cast<int>(i) + 1;
        auto warn = [&](ScriptIssue issue, const QString& message) {
            out.push_back({line, issue, message});
        };

        if (row.text.size() > lineLimit)
            warn(ScriptIssue::OverLimit,
                 QCoreApplication::translate("ScriptCheck",
                                             "text has %1 characters, over the limit "
                                             "of %2")
                     .arg(row.text.size())
                     .arg(lineLimit));

        if (row.time == kUnsetTime) {
            warn(ScriptIssue::UnsetTime,
                 QCoreApplication::translate(
                     "ScriptCheck", "unset time 99:99.99: playback waits here and no later row "
                                    "fires"));
        } else if (!row.time.isEmpty()) {
            const auto value = TimeTextToValue(row.time);
            if (!value) {
                warn(ScriptIssue::TimeRejected,
                     QCoreApplication::translate(
                         "ScriptCheck", "time %1 has 60 or more minutes or seconds: 開始 and time "
                                        "shifting refuse it%2")
                         .arg(row.time, neverComesDue(row.time)
                                            ? QCoreApplication::translate(
                                                  "ScriptCheck", ", and it never comes due")
                                            : QString()));
            } else {
                if (previousValue && *value < *previousValue)
                    warn(ScriptIssue::TimeBackwards,
                         QCoreApplication::translate(
                             "ScriptCheck", "time %1 is earlier than %2 on line %3: it fires at "
                                            "once after that row")
                             .arg(row.time, previousTime)
                             .arg(previousLine));
                previousValue = value;
                previousTime = row.time;
                previousLine = line;
            }
        }

        if (atTop && !row.text.isEmpty()) {
            atTop = row.time.isEmpty() && startsWithLrcIdTag(row.text);
            if (atTop)
                warn(ScriptIssue::LrcIdTag,
                     QCoreApplication::translate(
                         "ScriptCheck",
                         "LRC tag %1 would be sent as a comment: name the file .lrc to "
                         "read it as LRC")
                         .arg(row.text));
        }

        // The import trimmed the text, so a tag left over now stands at its start.
        const ParsedLine rest = parseScriptLine(row.text);
        if (!rest.time.isEmpty()) {
            // "[mm:ss]" closes at index 6, "[mm:ss.zz]" has its dot there.
            const qsizetype tagLength = row.text[6] == u'.' ? 10 : 7;
            warn(ScriptIssue::TagInText,
                 QCoreApplication::translate(
                     "ScriptCheck", "tag %1 is out of order and stays in the text that is sent")
                     .arg(row.text.left(tagLength)));
        } else if (looksLikeBrokenTag(row.text)) {
            warn(ScriptIssue::BrokenTag,
                 QCoreApplication::translate(
                     "ScriptCheck", "text starts with \"%1\", which looks like a mistyped time tag "
                                    "([mm:ss] or [mm:ss.zz], two digits each)")
                     .arg(row.text.left(12)));
        }
    }
    return out;
}

} // namespace lumicue
