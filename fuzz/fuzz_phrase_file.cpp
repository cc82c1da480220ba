// The phrase file: any bytes split into lines, and headings and phrases answer for every name.
#include "fuzz_input.h"
#include "settings/phrase_file.h"

using namespace lumicue;
using lumicue::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = splitPhraseFile(bytes);
    qsizetype units = 0;
    for (const QString& line : lines) {
        require(!line.contains(u'\r') && !line.contains(u'\n'));
        units += line.size();
    }
    require(units * 2 <= bytes.size());

    const QStringList headings = phraseHeadings(lines);
    qsizetype offered = 0;
    for (const QString& name : headings) {
        const QStringList phrases = phrasesUnder(lines, name);
        for (const QString& phrase : phrases)
            require(!isPhraseHeading(phrase));
        offered += phrases.size();
    }
    // A repeated heading offers its phrases once per listing, so only a bound holds.
    require(offered <= lines.size() * headings.size());
    return 0;
}
