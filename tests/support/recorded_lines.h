#pragma once
// The lines a target program wrote to its record file, one per received comment; none when the
// file is not there (yet).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <vector>

namespace lumicue::testing {

inline std::vector<std::string> recorded(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> lines;
    for (const QByteArray& entry : f.readAll().split('\n'))
        if (!entry.isEmpty())
            lines.push_back(entry.toStdString());
    return lines;
}

} // namespace lumicue::testing
