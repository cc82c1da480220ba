#pragma once
// File names exactly as the system gives them.
//
// On Windows a name is UTF-16 and a QString holds it as it is. Elsewhere a name is bytes that
// need not be UTF-8 (archives packed on a Japanese Windows often carry Shift_JIS names); Qt
// would decode the bad bytes to U+FFFD and then open some other name. Here such a byte b is
// kept in the QString as the lone surrogate U+DC00 + b, which decoded text never holds, and
// turned back into the byte when the file is opened.

#include <QByteArray>
#include <QString>

namespace lumicue {

// Decodes UTF-8 and keeps every byte that is not part of valid UTF-8.
QString fileNameFromNative(const QByteArray& bytes);

// The bytes of a name made by fileNameFromNative (UTF-8 for any ordinary QString).
QByteArray fileNameToNative(const QString& name);

// True when the name holds a kept byte, so Qt's own file classes would open another name.
bool holdsKeptBytes(const QString& name);

} // namespace lumicue
