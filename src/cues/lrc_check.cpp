#include "cues/lrc_check.h"

#include <algorithm>

namespace lumicue {
namespace {

ScriptIssue issueOf(LrcIssue issue) {
    switch (issue) {
    case LrcIssue::OffsetNotNumber:
        return ScriptIssue::LrcOffsetIgnored;
    case LrcIssue::TimeTooLate:
        return ScriptIssue::LrcTimeTooLate;
    case LrcIssue::NoTime:
        break;
    }
    return ScriptIssue::LrcNoTime;
}

} // namespace

std::vector<ScriptWarning> checkLrcScript(const LrcScript& lrc, int lineLimit) {
    std::vector<ScriptWarning> out;
    for (ScriptWarning w : checkScript(lrc.text, lineLimit)) {
        const auto index = static_cast<std::size_t>(w.line - 1);
        if (index < lrc.sourceLines.size())
            w.line = lrc.sourceLines[index];
        out.push_back(std::move(w));
    }
    for (const LrcNote& note : lrc.notes)
        out.push_back({note.line, issueOf(note.issue), note.message});
    std::stable_sort(out.begin(), out.end(), [](const ScriptWarning& a, const ScriptWarning& b) {
        return a.line != b.line ? a.line < b.line : a.issue < b.issue;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const ScriptWarning& a, const ScriptWarning& b) {
                              return a.line == b.line && a.issue == b.issue &&
                                     a.message == b.message;
                          }),
              out.end());
    return out;
}

} // namespace lumicue
