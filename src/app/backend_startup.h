#pragma once
// The delivery backend chosen at start: the command line's --backend=wayland|x11|auto, else the
// settings file's [Platform] Backend=, else auto (Wayland where its route exists).

#include "platform/backend_choice.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QMainWindow;

namespace lumicue {

// The value of --backend=NAME or --backend NAME; nothing when the option is absent.
std::optional<QString> backendOption(const QStringList& arguments);

// The option wins over the setting; an unknown name counts as auto and is described in problem.
platform::BackendKind requestedBackend(const std::optional<QString>& option, const QString& setting,
                                       QString* problem);

struct StartedPlatform {
    std::unique_ptr<platform::Platform> platform;
    QString notice;     // for the user: why the backend is not the one asked for or expected
    bool asked = false; // the user named a backend
};

// Reads the option and the settings file and creates the backend.
StartedPlatform startPlatform(const QStringList& arguments);

// The backend in use on the status line, with the notice (also shown once in a box when the
// user asked for a backend that could not be used).
void showBackend(QMainWindow& window, platform::Platform& platform, const QString& notice);

} // namespace lumicue
