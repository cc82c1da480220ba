#pragma once
// --help and --version: answered before any window or display connection exists, so they work
// on a machine without a screen (and for help2man at build time).

#include <QString>
#include <QStringList>
#include <optional>

namespace lumicue {

QString programHelpText();
QString programVersionText();

// The text to print when the arguments ask for help or the version, else nothing (the program
// starts). Other options and file names are left to their own readers.
std::optional<QString> informationRequested(const QStringList& arguments);

} // namespace lumicue
