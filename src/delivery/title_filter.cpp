#include "delivery/title_filter.h"

#include <QChar>

namespace lumicue {

QString upperCaseSimple(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        char32_t upper = QChar::toUpper(code);
        // One code unit for one: a mapping that would change the length keeps the original.
        if (QChar::requiresSurrogates(upper) != (units == 2))
            upper = code;
        if (units == 2) {
            out.append(QChar(QChar::highSurrogate(upper)));
            out.append(QChar(QChar::lowSurrogate(upper)));
        } else {
            out.append(QChar(static_cast<char16_t>(upper)));
        }
        i += units;
    }
    return out;
}

std::vector<TargetCandidate>
listTargetCandidates(const std::vector<platform::TopLevelWindow>& windows, const QString& filter) {
    std::vector<TargetCandidate> out;
    if (filter.isEmpty())
        return out;
    for (const auto& window : windows) {
        if (window.title.empty())
            continue;
        const QString caption = upperCaseSimple(QString::fromStdU16String(window.title));
        if (caption.contains(filter, Qt::CaseSensitive))
            out.push_back({window.handle, caption, {}, {}});
    }
    return out;
}

} // namespace lumicue
