/*
 * Turns the phrase file's bytes into lines and picks headings and phrases out of them.
 * loadPhraseFile reads the file and splits it with splitPhraseFile. phraseHeadings and
 * phrasesUnder walk those lines, where a line starting with "[" is a heading and any other line is
 * a phrase of the heading above it.
 */
#include "settings/phrase_file.h"

#include "settings/side_file_read.h"

#include <QStringDecoder>

namespace lumicue {

QStringList splitPhraseFile(const QByteArray& bytes) {
    // An odd last byte is no character; the decoder drops a leading byte-order mark.
    const QByteArrayView body = QByteArrayView(bytes).first(bytes.size() & ~qsizetype(1));
    QStringDecoder decoder(QStringConverter::Utf16LE, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    QStringList lines;
    qsizetype start = 0;
    // Each CR, LF or CR LF ends a line. "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the
    // empty middle line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

PhraseFileLoad loadPhraseFile(const QString& path) {
    PhraseFileLoad result;
    const SideFileBytes file = readSideFile(path);
    result.exists = file.status != SideFileBytes::Status::Missing;
    if (file.status == SideFileBytes::Status::Refused)
        result.error = file.error;
    else
        result.lines = splitPhraseFile(file.bytes);
    return result;
}

bool isPhraseHeading(const QString& line) {
    return line.startsWith(u'[');
}

QString phraseHeadingName(const QString& line) {
    return line.size() < 2 ? QString() : line.mid(1, line.size() - 2);
}

QStringList phraseHeadings(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines)
        if (isPhraseHeading(line))
            names.append(phraseHeadingName(line));
    return names;
}

QStringList phrasesUnder(const QStringList& lines, const QString& name) {
    QStringList phrases;
    // Lines before the first heading belong to none. A repeated heading name gathers the phrases
    // under each of its copies.
    bool inside = false;
    for (const QString& line : lines) {
        if (isPhraseHeading(line))
            inside = phraseHeadingName(line) == name;
        else if (inside)
            phrases.append(line);
    }
    return phrases;
}

} // namespace lumicue
