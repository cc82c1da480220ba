// Code page 932 decoding, the table lookup against iconv run over the whole text: the table
// must give the very same characters, bad bytes included.
#include "fuzz_input.h"
#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <string>

using lumicue::fuzz::require;

namespace {

// iconv over the text, one U+FFFD for each byte it refuses, then on afresh.
std::u16string decodeByIconv(const std::uint8_t* data, std::size_t size) {
    static const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    std::u16string out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
    std::size_t inLeft = size;
    while (inLeft > 0) {
        char16_t buffer[256];
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string table =
        lumicue::platform::decodeCp932(std::string_view(reinterpret_cast<const char*>(data), size));
    require(table == decodeByIconv(data, size));
    // Every decoded character takes one or two bytes again, a replacement one.
    const std::size_t bytes = lumicue::platform::cp932ByteCount(table);
    require(bytes >= table.size() && bytes <= 2 * table.size());
    return 0;
}
