#pragma once
// Turns fuzzer bytes into the text the program would hold in memory.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace lumicue::fuzz {

// UTF-8 by default (seeds stay readable); after a leading FF FE the rest is raw UTF-16LE, so
// lone surrogates and every other code unit are reachable too.
inline QString textFromBytes(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        const std::size_t units = (size - 2) / 2;
        QString s(static_cast<qsizetype>(units), Qt::Uninitialized);
        for (std::size_t i = 0; i < units; ++i)
            s[static_cast<qsizetype>(i)] =
                QChar(char16_t(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));
        return s;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A broken invariant is a finding: abort so libFuzzer saves the input.
inline void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace lumicue::fuzz
