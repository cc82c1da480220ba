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

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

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

namespace {

// Code page 932 is stateless with at most two bytes per character, so iconv is asked once for
// every single byte and every lead/trail pair; decoding is then a lookup. Several times faster
// than calling iconv over the text, with the very same results.
struct Cp932Table {
    static constexpr char16_t kLead = 0xFFFF;    // needs a trail byte
    static constexpr char16_t kInvalid = 0xFFFE; // not a character of the code page
    char16_t single[256];
    char16_t pair[256][256]; // [lead][trail]; only rows of lead bytes are filled
    bool valid = false;

    Cp932Table() {
        Converter conv("UTF-16LE", "CP932");
        if (!conv.valid())
            return;
        valid = true;
        const auto convert = [&](const char* in, size_t len, char16_t& out) -> int {
            conv.reset();
            char* inPtr = const_cast<char*>(in);
            char16_t buffer[4];
            char* outPtr = reinterpret_cast<char*>(buffer);
            size_t outLeft = sizeof(buffer);
            const size_t r = iconv(conv.get(), &inPtr, &len, &outPtr, &outLeft);
            if (r == static_cast<size_t>(-1))
                return errno;
            if (sizeof(buffer) - outLeft != sizeof(char16_t))
                return EILSEQ;
            out = buffer[0];
            return 0;
        };
        for (int b = 0; b < 256; ++b) {
            const char in[1] = {static_cast<char>(b)};
            char16_t out = 0;
            const int err = convert(in, 1, out);
            single[b] = err == 0 ? out : err == EINVAL ? kLead : kInvalid;
            if (single[b] != kLead)
                continue;
            for (int t = 0; t < 256; ++t) {
                const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
                pair[b][t] = convert(two, 2, out) == 0 ? out : kInvalid;
            }
        }
    }
};

const Cp932Table& cp932Table() {
    static const Cp932Table table;
    return table;
}

} // namespace

std::u16string decodeCp932(std::string_view bytes) {
    const Cp932Table& table = cp932Table();
    if (!table.valid)
        return std::u16string(bytes.size(), u'\uFFFD');
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = table.single[p[i]];
        if (c == Cp932Table::kInvalid) {
            out.push_back(u'\uFFFD');
        } else if (c != Cp932Table::kLead) {
            out.push_back(c);
        } else if (i + 1 < n && table.pair[p[i]][p[i + 1]] != Cp932Table::kInvalid) {
            out.push_back(table.pair[p[i]][p[i + 1]]);
            ++i;
        } else {
            // A bad or missing trail byte: the lead byte alone is replaced, the next byte is
            // read afresh.
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

std::u16string decodeAnsi(std::string_view bytes) {
    thread_local Converter conv("UTF-16LE", "UTF-8");
    return decodeWith(conv, bytes);
}

} // namespace lumicue::platform
