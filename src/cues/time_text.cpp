/*
 * Converts between clock values in milliseconds and short "mm:ss.zz" time texts. Formatting keeps
 * minutes within the hour and truncates to hundredths. Parsing wraps the text as "00:" + text +
 * "0" and hands it to a strict hours:minutes[:seconds[.digits]] reader. The appended "0" turns
 * hundredths into milliseconds, so "01:23.45" is read as 83450.
 */
#include "cues/time_text.h"

#include <cstdlib>

namespace lumicue {
namespace {

// Reads a run of ASCII digits at pos; nothing when there is none or it overflows.
std::optional<std::int64_t> readDigits(const QString& s, qsizetype& pos) {
    const qsizetype start = pos;
    std::int64_t value = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        // Checked after each digit, so the value is at most about 1e10 and can never overflow 64
        // bits; a longer run fails the whole parse.
        if (value > 1'000'000'000)
            return std::nullopt;
        ++pos;
    }
    // An empty digit run is a failure, so "1:" or ":5" is rejected.
    if (pos == start)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseTimeOfDay(const QString& s) {
    qsizetype pos = 0;
    const auto hours = readDigits(s, pos);
    if (!hours || pos >= s.size() || s[pos] != u':')
        return std::nullopt;
    ++pos;
    const auto minutes = readDigits(s, pos);
    if (!minutes)
        return std::nullopt;
    std::int64_t seconds = 0;
    std::int64_t millis = 0;
    // Seconds are optional, but anything left after the minutes must start with ':'.
    if (pos < s.size()) {
        if (s[pos] != u':')
            return std::nullopt;
        ++pos;
        const auto sec = readDigits(s, pos);
        if (!sec)
            return std::nullopt;
        seconds = *sec;
        if (pos < s.size()) {
            if (s[pos] != u'.')
                return std::nullopt;
            ++pos;
            const auto ms = readDigits(s, pos);
            // The millisecond digits must end the text; there is no trailing junk and no fourth
            // field.
            if (!ms || pos != s.size())
                return std::nullopt;
            // These digits are taken as a plain integer, not as a fraction: "00:01:02.30" gives 30
            // ms, so "01:02.3" becomes 62030.
            millis = *ms;
        }
    }
    // Range checks come after parsing: "00:60" fails, and so does ".1000".
    if (*hours >= 24 || *minutes >= 60 || seconds >= 60 || millis >= 1000)
        return std::nullopt;
    return ((*hours * 60 + *minutes) * 60 + seconds) * 1000 + millis;
}

} // namespace

QString ValueToTimeText(std::int64_t milliseconds) {
    // Magnitude taken unsigned: negating the most negative value would overflow.
    const std::uint64_t v = milliseconds < 0 ? 0 - static_cast<std::uint64_t>(milliseconds)
                                             : static_cast<std::uint64_t>(milliseconds);
    // Hours are dropped by the % 60: 3725990 gives 62 minutes, which becomes 2, then 5 seconds and
    // 990 ms.
    const auto minutes = static_cast<int>((v / 60000) % 60);
    const auto seconds = static_cast<int>((v / 1000) % 60);
    const auto millis = static_cast<int>(v % 1000);
    const QString full = QStringLiteral("%1:%2.%3")
                             .arg(minutes, 2, 10, QChar(u'0'))
                             .arg(seconds, 2, 10, QChar(u'0'))
                             .arg(millis, 3, 10, QChar(u'0'));
    // "02:05.990" is cut to eight characters, "02:05.99", which truncates the milliseconds to
    // hundredths.
    return full.left(8);
}

std::optional<std::int64_t> TimeTextToValue(const QString& text, QString* error) {
    if (text.isEmpty())
        return 0;
    // "01:23.45" becomes "00:01:23.450". Any error message quotes this composed text, not the text
    // as typed.
    const QString composed = QStringLiteral("00:") + text + QStringLiteral("0");
    auto value = parseTimeOfDay(composed);
    if (!value && error)
        *error = timeConversionError(composed);
    return value;
}

QString timeConversionError(const QString& composedText) {
    return QStringLiteral("'%1' は日付または時刻ではありません").arg(composedText);
}

} // namespace lumicue
