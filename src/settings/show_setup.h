#pragma once
// The show's set-up, kept between runs in the settings file's own section "Show" (the keys of
// the other sections stay as they are): the TAB and Enter boxes, the prefix, the line limit,
// the encoding chosen for reading, the last folder, the recent files and the cue list's column
// widths set by hand.

#include "settings/ini_file.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumicue {

inline constexpr int kMaxRecentFiles = 8;

struct ShowSetup {
    std::optional<bool> tab;
    std::optional<bool> enter;
    std::optional<bool> prefixOn;
    std::optional<QString> prefix;
    std::optional<QString> lineLimit;
    std::optional<int> encodingIndex;
    QString lastFolder;
    QStringList recentFiles; // newest first, at most kMaxRecentFiles
    // One width per column, in pixels; 0 for a column that only fits its content. Read as
    // written, padded with 0 or cut to kListColumns; a value that is no width counts as 0.
    std::vector<int> listColumns;
};

inline constexpr int kListColumns = 6;
inline constexpr int kMaxColumnWidth = 4000;

// Values that are missing stay unset, so the controls keep their start state.
ShowSetup readShowSetup(const IniFile& ini);
void writeShowSetup(IniFile& ini, const ShowSetup& setup);

// The list with `path` first, once, cut to kMaxRecentFiles.
QStringList withRecentFile(QStringList recent, const QString& path);

} // namespace lumicue
