#pragma once
// An INI file read and written the way the Windows profile functions and Delphi's TIniFile do:
// sections and keys without regard to case, the first matching section wins, values trimmed
// and unquoted, integers also in hex. Writing touches only the line of the key it writes, so
// comments, foreign sections and blank lines survive byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace lumicue {

// Longest value a read returns (the profile functions' 2048-character buffer).
inline constexpr int kProfileValueMax = 2047;

// An integer as TIniFile.ReadInteger takes it: decimal, or hex after "$" or "0x", with an
// optional sign; anything else (blank, trailing text, out of 32-bit range) is no number.
std::optional<int> parseProfileInteger(QStringView text);

class IniFile {
public:
    enum class Encoding { Ansi, Utf8Bom, Utf16Le };
    enum class LoadStatus { Loaded, Missing, Unreadable };

    IniFile() = default;

    // UTF-16LE when the bytes begin with its byte-order mark; otherwise the ANSI code page
    // (a UTF-8 byte-order mark is honoured too).
    static IniFile fromBytes(const QByteArray& bytes);
    // A missing file gives an empty one; see status.
    static IniFile load(const QString& path, LoadStatus* status = nullptr,
                        QString* error = nullptr);

    QByteArray toBytes() const;
    // Writes through a temporary file that replaces the old one only once complete.
    bool save(const QString& path, QString* error = nullptr) const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    Encoding encoding() const { return enc; }

private:
    struct Line {
        QString text;   // without its line break
        QByteArray raw; // the original bytes (ANSI files), written back while unmodified
        QString eol;    // "\r\n", "\n" or "" for a last line without a break
        bool modified = true;
    };
    struct Range {
        int header = -1; // index of the section line; -1 when the section is missing
        int end = 0;     // one past the section's last line
    };

    Range findSection(const QString& section) const;
    int findKey(const Range& range, const QString& key) const;
    QString newLineBreak() const;

    std::vector<Line> lines;
    Encoding enc = Encoding::Ansi;
};

} // namespace lumicue
