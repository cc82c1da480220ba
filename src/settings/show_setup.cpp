#include "settings/show_setup.h"

#include <algorithm>

namespace lumicue {
namespace {

const QString kSection = QStringLiteral("Show");

std::optional<QString> readOptional(const IniFile& ini, const QString& key) {
    // A value that cannot be a real one marks the key as missing.
    static const QString absent = QStringLiteral("\x01");
    const QString value = ini.readString(kSection, key, absent);
    if (value == absent)
        return std::nullopt;
    return value;
}

std::optional<bool> readOptionalBool(const IniFile& ini, const QString& key) {
    const auto text = readOptional(ini, key);
    if (!text)
        return std::nullopt;
    const auto number = parseProfileInteger(*text);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

} // namespace

ShowSetup readShowSetup(const IniFile& ini) {
    ShowSetup setup;
    setup.tab = readOptionalBool(ini, QStringLiteral("TAB"));
    setup.enter = readOptionalBool(ini, QStringLiteral("Enter"));
    setup.prefixOn = readOptionalBool(ini, QStringLiteral("PrefixOn"));
    setup.prefix = readOptional(ini, QStringLiteral("Prefix"));
    setup.lineLimit = readOptional(ini, QStringLiteral("MaxChars"));
    if (const auto text = readOptional(ini, QStringLiteral("Encoding")))
        setup.encodingIndex = parseProfileInteger(*text);
    setup.lastFolder = ini.readString(kSection, QStringLiteral("LastFolder"), QString());
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        const QString path = ini.readString(kSection, QStringLiteral("Recent%1").arg(i), QString());
        if (!path.isEmpty())
            setup.recentFiles << path;
    }
    setup.listColumns.assign(kListColumns, 0);
    const QStringList widths =
        ini.readString(kSection, QStringLiteral("ListColumns"), QString()).split(u',');
    for (int i = 0; i < kListColumns && i < widths.size(); ++i) {
        const auto width = parseProfileInteger(widths[i].trimmed());
        if (width && *width > 0 && *width <= kMaxColumnWidth)
            setup.listColumns[i] = *width;
    }
    return setup;
}

void writeShowSetup(IniFile& ini, const ShowSetup& setup) {
    const auto writeBool = [&](const char* key, const std::optional<bool>& value) {
        if (value)
            ini.writeBool(kSection, QString::fromLatin1(key), *value);
    };
    writeBool("TAB", setup.tab);
    writeBool("Enter", setup.enter);
    writeBool("PrefixOn", setup.prefixOn);
    // Quoted, so blanks at either end survive the reader's trim.
    if (setup.prefix)
        ini.writeString(kSection, QStringLiteral("Prefix"), u'"' + *setup.prefix + u'"');
    if (setup.lineLimit)
        ini.writeString(kSection, QStringLiteral("MaxChars"), *setup.lineLimit);
    if (setup.encodingIndex)
        ini.writeInteger(kSection, QStringLiteral("Encoding"), *setup.encodingIndex);
    // Empty values only over keys already there, so a fresh file holds no empty lines.
    const auto writePath = [&](const QString& key, const QString& value) {
        if (!value.isEmpty() || readOptional(ini, key))
            ini.writeString(kSection, key, value);
    };
    writePath(QStringLiteral("LastFolder"), setup.lastFolder);
    for (int i = 1; i <= kMaxRecentFiles; ++i)
        writePath(QStringLiteral("Recent%1").arg(i), setup.recentFiles.value(i - 1));
    QStringList widths;
    for (int width : setup.listColumns)
        widths << QString::number(width);
    writePath(QStringLiteral("ListColumns"),
              std::all_of(setup.listColumns.begin(), setup.listColumns.end(),
                          [](int width) { return width == 0; })
                  ? QString()
                  : widths.join(u','));
}

QStringList withRecentFile(QStringList recent, const QString& path) {
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentFiles)
        recent.removeLast();
    return recent;
}

} // namespace lumicue
