#pragma once
// A file as "読込み" and a drop bring it into the memo: encoding by the rules of
// encoding_choice.h, LRC converted, line breaks made LF, overlong lines split; and LRC text
// typed or pasted into the memo, converted by "準備完了" the same way.

#include "cues/lrc_file.h"

#include <QString>
#include <variant>

namespace lumicue {

struct MemoFileText {
    ScriptFileText content;
    QString encodingLabel;
};

std::variant<MemoFileText, ReadError> readFileForMemo(const QString& path, int chosenIndex);

// LRC rather than a script: an ID tag ("[ti:…]", "[offset:…]") on the first line that is not
// blank, or a word time tag "<mm:ss.xx>" anywhere.
bool looksLikeLrc(const QString& text);

// "…行は時間がないため、…行は 1 時間以上のため取り込んでいません。" or "" when every line was
// taken.
QString lrcLeftOutNotice(const LrcScript& lrc);

} // namespace lumicue
