// Script file bytes in each of the open dialog's encodings and by byte-order mark.
#include "cues/script_file.h"
#include "fuzz_input.h"

#include <QByteArray>
#include <cstring>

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

// Whole UTF-16 code units, every surrogate in a high-low pair.
bool isValidUtf16(const unsigned char* p, std::size_t n, bool littleEndian) {
    if (n % 2 != 0)
        return false;
    const auto unit = [&](std::size_t i) -> unsigned {
        return littleEndian ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1];
    };
    for (std::size_t i = 0; i < n; i += 2) {
        const unsigned u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= n)
                return false;
            const unsigned next = unit(i + 2);
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            i += 2;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the encoding, the rest is the file.
    constexpr int kEncodings = static_cast<int>(TextEncoding::ByteOrderMarkElseUtf8) + 1;
    const auto encoding = static_cast<TextEncoding>(data[0] % kEncodings);
    const unsigned char* file = data + 1;
    const std::size_t n = size - 1;
    const QByteArray bytes(reinterpret_cast<const char*>(file), static_cast<qsizetype>(n));
    const auto result = decodeScriptBytes(bytes, encoding);

    // Refused: invalid UTF-8 and invalid UTF-16 (odd length, a lone surrogate) wherever either
    // is chosen or announced by its mark, and any NUL byte where the encoding is only guessed.
    // Code page 932 and the ANSI page always decode, bad bytes as U+FFFD.
    const bool utf8Bom = n >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF;
    const bool utf16LeBom = n >= 2 && file[0] == 0xFF && file[1] == 0xFE;
    const bool utf16BeBom = n >= 2 && file[0] == 0xFE && file[1] == 0xFF;
    bool mustDecode = true;
    switch (encoding) {
    case TextEncoding::Utf16LE:
        mustDecode = utf16LeBom ? isValidUtf16(file + 2, n - 2, true) : isValidUtf16(file, n, true);
        break;
    case TextEncoding::Utf8:
        mustDecode = utf8Bom ? isValidUtf8(file + 3, n - 3) : isValidUtf8(file, n);
        break;
    case TextEncoding::ShiftJis:
        break;
    case TextEncoding::ByteOrderMark:
    case TextEncoding::ByteOrderMarkElseUtf8:
        if (utf8Bom)
            mustDecode = isValidUtf8(file + 3, n - 3);
        else if (utf16LeBom || utf16BeBom)
            mustDecode = isValidUtf16(file + 2, n - 2, utf16LeBom);
        else if (std::memchr(file, 0, n) != nullptr)
            mustDecode = false;
        else if (encoding == TextEncoding::ByteOrderMarkElseUtf8)
            mustDecode = isValidUtf8(file, n);
        break;
    }
    require(std::holds_alternative<QString>(result) == mustDecode);
    if (const QString* text = std::get_if<QString>(&result))
        require(text->size() <= bytes.size());
    return 0;
}
