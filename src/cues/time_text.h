#pragma once
// Conversions between time texts ("mm:ss.zz") and clock values (milliseconds).

#include <QString>
#include <cstdint>
#include <optional>

namespace lumicue {

// Minutes within the hour, seconds and hundredths (milliseconds truncated): 83459 -> "01:23.45",
// 3725990 -> "02:05.99". A negative value is written by its magnitude; callers that must not go
// below zero clamp first.
QString ValueToTimeText(std::int64_t milliseconds);

// Reads "00:" + text + "0" as hours:minutes[:seconds[.milliseconds]] with minutes and seconds
// below 60: "01:23.45" -> 83450, "" -> 0, "01:02.3" -> 62030. On failure returns nothing and,
// when error is given, sets it to the message for the composed text.
std::optional<std::int64_t> TimeTextToValue(const QString& text, QString* error = nullptr);

// "'%s' は日付または時刻ではありません" for the given composed text.
QString timeConversionError(const QString& composedText);

} // namespace lumicue
