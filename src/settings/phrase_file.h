#pragma once
// The phrase file: UTF-16LE lines, headings "[name]" and the phrases below each heading.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumicue {

// Decodes the bytes as UTF-16LE (a leading byte-order mark skipped) and splits them at
// CR LF, LF or CR; a break at the very end adds no empty line.
QStringList splitPhraseFile(const QByteArray& bytes);

struct PhraseFileLoad {
    bool exists = false;
    QStringList lines; // empty unless read
    QString error;     // set when the file exists but could not be read
};
PhraseFileLoad loadPhraseFile(const QString& path);

bool isPhraseHeading(const QString& line);
// The heading without its first and its last character, whatever that last one is.
QString phraseHeadingName(const QString& line);

// Every heading's name in file order, repeats included.
QStringList phraseHeadings(const QStringList& lines);
// The phrases under every heading named exactly so, in file order.
QStringList phrasesUnder(const QStringList& lines, const QString& name);

} // namespace lumicue
