// The settings and guidance files: any bytes load, every read answers, and what the program
// writes reads back while the rest of the file survives.
#include "fuzz_input.h"
#include "settings/ini_file.h"

#include <QByteArray>
#include <cstring>

using namespace lumicue;
using lumicue::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini = IniFile::fromBytes(bytes);

    for (const char* section : {"Form", "COPY", "Display", "TEXT"})
        for (const char* key : {"Top", "Left", "Height", "Width", "NEXT", "INFO1", "INFO2"}) {
            const QString s = QString::fromLatin1(section);
            const QString k = QString::fromLatin1(key);
            require(ini.readString(s, k, QString()).size() <= kProfileValueMax);
            (void)ini.readInteger(s, k, 0);
            (void)ini.readBool(s, k, false);
        }

    // Integers as text: whatever parses must print and parse back to itself.
    const QString text = fuzz::textFromBytes(data, size);
    if (const auto n = parseProfileInteger(text))
        require(parseProfileInteger(QString::number(*n)) == n);

    // What the close writes must read back, in a file that holds anything else at all.
    std::int32_t value = 0;
    if (size >= 4)
        std::memcpy(&value, data, sizeof value);
    ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), value);
    ini.writeBool(QStringLiteral("COPY"), QStringLiteral("NEXT"), (value & 1) != 0);
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    require(reread.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), value ^ 1) == value);
    require(reread.readBool(QStringLiteral("COPY"), QStringLiteral("NEXT"), (value & 1) == 0) ==
            ((value & 1) != 0));
    return 0;
}
