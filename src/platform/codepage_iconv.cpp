#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>

namespace lumicue::platform {
namespace {

// One converter per direction and thread; iconv_open is far too slow to call per line.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string decodeWith(Converter& conv, std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    if (!conv.valid()) {
        out.assign(bytes.size(), u'\uFFFD');
        return out;
    }
    conv.reset();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char16_t buffer[1024];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        size_t r = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or a truncated sequence at the end: one replacement per bad byte.
            out.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            conv.reset();
        }
    }
    return out;
}

} // namespace

std::size_t cp932ByteCount(std::u16string_view text) {
    thread_local Converter conv("CP932", "UTF-16LE");
    if (!conv.valid())
        return text.size();
    conv.reset();
    std::size_t total = 0;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t r = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        total += sizeof(buffer) - outLeft;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // Not representable: Windows writes one default character in its place.
            const char16_t* unit = reinterpret_cast<const char16_t*>(in);
            std::size_t skip = 1;
            if (isHighSurrogate(unit[0]) && inLeft >= 4 && isLowSurrogate(unit[1]))
                skip = 2;
            total += 1;
            in += skip * sizeof(char16_t);
            inLeft -= skip * sizeof(char16_t);
            conv.reset();
        }
    }
    return total;
}

std::u16string decodeCp932(std::string_view bytes) {
    thread_local Converter conv("UTF-16LE", "CP932");
    return decodeWith(conv, bytes);
}

std::u16string decodeAnsi(std::string_view bytes) {
    thread_local Converter conv("UTF-16LE", "UTF-8");
    return decodeWith(conv, bytes);
}

} // namespace lumicue::platform
