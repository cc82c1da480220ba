#include "app/backend_startup.h"

#include "settings/ini_file.h"
#include "settings/side_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <cstdio>

#include "platform/backend_choice.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace lumicue {

std::optional<QString> backendOption(const QStringList& arguments) {
    std::optional<QString> value;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a.startsWith(QLatin1String("--backend=")))
            value = a.mid(10);
        else if (a == QLatin1String("--backend"))
            value = i + 1 < arguments.size() ? arguments[++i] : QString();
    }
    return value;
}

platform::BackendKind requestedBackend(const std::optional<QString>& option, const QString& setting,
                                       QString* problem) {
    const QString& text = option ? *option : setting;
    if (!option && text.trimmed().isEmpty())
        return platform::BackendKind::Auto;
    if (const auto kind = platform::parseBackendName(text.trimmed().toStdString()))
        return *kind;
    if (problem)
        *problem = QStringLiteral(
                       "バックエンド \"%1\" は使えません（wayland / x11 / auto）。自動で選びます。")
                       .arg(text);
    return platform::BackendKind::Auto;
}

namespace {

#ifndef _WIN32
QString settingsBackend() {
    const passwd* pw = getpwuid(geteuid());
    const QString user = pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
    const QString path =
        settingsFilePath(QCoreApplication::applicationFilePath(), user, QStringLiteral(".INI"),
                         false, [](const QString& p) { return QFileInfo(p).isFile(); });
    return IniFile::load(path).readString(QStringLiteral("Platform"), QStringLiteral("Backend"),
                                          QString());
}
#endif

} // namespace

StartedPlatform startPlatform(const QStringList& arguments) {
    StartedPlatform started;
#ifdef _WIN32
    (void)arguments;
    started.platform = platform::createNativePlatform();
#else
    const std::optional<QString> option = backendOption(arguments);
    const QString setting = option ? QString() : settingsBackend();
    QString problem;
    const platform::BackendKind kind = requestedBackend(option, setting, &problem);
    started.asked = kind != platform::BackendKind::Auto;
    platform::ChosenPlatform chosen = platform::createChosenPlatform(kind);
    started.platform = std::move(chosen.platform);
    started.notice = problem.isEmpty()
                         ? QString::fromStdU16String(chosen.notice)
                         : problem + QLatin1Char(' ') + QString::fromStdU16String(chosen.notice);
    std::fprintf(
        stderr, "lumicue: backend %s\n",
        QString::fromStdU16String(started.platform->backendName()).toLocal8Bit().constData());
#endif
    return started;
}

void showBackend(QMainWindow& window, platform::Platform& platform, const QString& notice) {
    const QString name = QString::fromStdU16String(platform.backendName());
    if (name.isEmpty() && notice.isEmpty())
        return;
    QString text = QStringLiteral("送信: %1").arg(name);
    if (!notice.isEmpty())
        text += QStringLiteral(" — ") + notice;
    auto* label = new QLabel(text, window.statusBar());
    label->setObjectName(QStringLiteral("StatusBarBackend"));
    label->setToolTip(notice);
    window.statusBar()->addPermanentWidget(label);
}

} // namespace lumicue
