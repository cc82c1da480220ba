#pragma once
// Names of the files that lie beside the program: the settings file (per user, with a shared
// fallback), the guidance file and the phrase file.

#include <QString>
#include <functional>

namespace lumicue {

// The one place that decides which folder holds the side files.
QString sideFileDirectory(const QString& programPath);

// The rule behind it: the program's folder, except on Linux when that folder exists and its
// user cannot write it (an installed program): then $XDG_CONFIG_HOME/lumicue, or
// ~/.config/lumicue.
QString chooseSideFileDirectory(const QString& programFolder, bool programFolderReadOnly,
                                const QString& xdgConfigHome, const QString& home);

// The program's file name without its extension (the part from the last "." on).
QString programStem(const QString& programPath);

// The side file named after the program: its stem followed by the suffix (".info", ".def",
// "_taro.INI"), in the side file folder.
QString sideFilePath(const QString& programPath, const QString& suffix);

// The settings file: the user's own "<stem>_<user><extension>" when a user name is known and
// that file exists or ownName asks for it; otherwise the shared "<stem><extension>".
QString settingsFilePath(const QString& programPath, const QString& userName,
                         const QString& extension, bool ownName,
                         const std::function<bool(const QString&)>& fileExists);

// "ルミキュー(taro)" for a title and a user name; the title alone without a user name.
QString captionWithUser(const QString& title, const QString& userName);

} // namespace lumicue
