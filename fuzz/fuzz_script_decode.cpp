// Script file bytes in each of the open dialog's encodings and by byte-order mark.
#include "cues/script_file.h"
#include "fuzz_input.h"

#include <QByteArray>

using namespace lumicue;
using lumicue::fuzz::require;

namespace {

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF), written apart from
// the decoder under test so the two can disagree.
bool isValidUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        std::size_t len;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the encoding, the rest is the file.
    const auto encoding = static_cast<TextEncoding>(data[0] % 4);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const auto result = decodeScriptBytes(bytes, encoding);
    if (encoding == TextEncoding::Utf8) {
        // Only an invalid UTF-8 file is refused.
        const bool valid =
            isValidUtf8(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        require(std::holds_alternative<QString>(result) == valid);
    } else {
        // The other encodings never fail: bad bytes become replacement characters.
        require(std::holds_alternative<QString>(result));
    }
    if (const QString* text = std::get_if<QString>(&result))
        require(text->size() <= bytes.size());
    return 0;
}
