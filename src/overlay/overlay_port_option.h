#pragma once
// The command line's "--overlay-port=PORT": the overlay server on, on that port, for a
// streaming set-up started from a script.

#include <QString>
#include <QStringList>
#include <optional>

namespace lumicue {

inline constexpr int kDefaultOverlayPort = 8765;

struct OverlayPortOption {
    std::optional<int> port; // set when the option was given and valid
    QString error;           // a Japanese message when it was given and is not a port
};

// The last "--overlay-port=PORT" among the arguments (the program name first, as Qt gives it).
// PORT is a decimal number from 1 to 65535.
OverlayPortOption parseOverlayPortOption(const QStringList& arguments);

// A port as the settings file or the option gives it: 1 to 65535, else nothing.
std::optional<int> overlayPortFromText(const QString& text);

} // namespace lumicue
