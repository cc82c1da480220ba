#include "app/memo_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace lumicue {

QString memoText(const QPlainTextEdit& memo) {
    return memo.document()->toRawText();
}

} // namespace lumicue
