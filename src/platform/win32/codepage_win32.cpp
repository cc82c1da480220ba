#include "platform/win32/win32_api.h"

#include "platform/codepage.h"

#include <climits>

namespace lumicue::platform {
namespace {

constexpr UINT kCp932 = 932;

int toInt(std::size_t n) {
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// MultiByteToWideChar alone would turn a bad byte into the code page's default character
// (U+30FB for 932) and hide it; like the Linux converter, each bad byte becomes U+FFFD.
std::u16string decode(UINT codePage, std::string_view bytes) {
    std::u16string out;
    if (bytes.empty())
        return out;
    const int whole = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                          toInt(bytes.size()), nullptr, 0);
    if (whole > 0) {
        out.resize(static_cast<std::size_t>(whole));
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), toInt(bytes.size()),
                            reinterpret_cast<wchar_t*>(out.data()), whole);
        return out;
    }
    CPINFO info{};
    const int longest =
        GetCPInfo(codePage, &info) && info.MaxCharSize > 0 ? static_cast<int>(info.MaxCharSize) : 4;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        wchar_t units[4];
        int produced = 0;
        int used = 1;
        for (int length = 1;
             length <= longest && at + static_cast<std::size_t>(length) <= bytes.size(); ++length) {
            produced = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data() + at,
                                           length, units, 4);
            if (produced > 0) {
                used = length;
                break;
            }
        }
        if (produced > 0)
            out.append(reinterpret_cast<const char16_t*>(units),
                       static_cast<std::size_t>(produced));
        else
            out.push_back(u'\uFFFD');
        at += static_cast<std::size_t>(used);
    }
    return out;
}

} // namespace

std::size_t cp932ByteCount(std::u16string_view text) {
    if (text.empty())
        return 0;
    // Characters 932 cannot hold become one default byte, as when Windows converts them.
    const int bytes = WideCharToMultiByte(kCp932, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                          toInt(text.size()), nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? static_cast<std::size_t>(bytes) : text.size();
}

std::u16string decodeCp932(std::string_view bytes) {
    return decode(kCp932, bytes);
}

std::u16string decodeAnsi(std::string_view bytes) {
    return decode(CP_ACP, bytes);
}

} // namespace lumicue::platform
