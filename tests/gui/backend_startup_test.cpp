// The backend asked for at start: the command line wins over the settings file; the status
// line says which backend delivers.

#include "app/backend_startup.h"
#include "platform/fake/fake_platform.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

using lumicue::backendOption;
using lumicue::requestedBackend;
using lumicue::platform::BackendKind;

TEST(BackendStartup, OptionWinsOverSettingAndBadNamesFallBackToAuto) {
    struct Case {
        QStringList arguments;
        QString setting;
        BackendKind kind;
        bool problem;
    };
    const Case cases[] = {
        {{"lumicue"}, "", BackendKind::Auto, false},
        {{"lumicue"}, "x11", BackendKind::X11, false},
        {{"lumicue"}, " Wayland ", BackendKind::Wayland, false},
        {{"lumicue", "--backend=wayland"}, "x11", BackendKind::Wayland, false},
        {{"lumicue", "--backend", "x11"}, "wayland", BackendKind::X11, false},
        {{"lumicue", "--backend=auto"}, "x11", BackendKind::Auto, false},
        {{"lumicue", "script.txt", "--backend=x11"}, "", BackendKind::X11, false},
        {{"lumicue", "--backend=mir"}, "x11", BackendKind::Auto, true},
        {{"lumicue", "--backend"}, "x11", BackendKind::Auto, true}, // no value given
        {{"lumicue", "--backend="}, "", BackendKind::Auto, true},
        {{"lumicue"}, "weston", BackendKind::Auto, true},
        {{"lumicue", "--", "--backend=x11"}, "", BackendKind::Auto, false}, // a file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " / " + c.setting.toStdString());
        QString problem;
        EXPECT_EQ(requestedBackend(backendOption(c.arguments), c.setting, &problem), c.kind);
        EXPECT_EQ(!problem.isEmpty(), c.problem) << problem.toStdString();
    }
}

namespace {
class NamedPlatform : public lumicue::platform::FakePlatform {
public:
    std::u16string backendName() override { return u"Wayland (wlroots)"; }
};
} // namespace

TEST(BackendStartup, TheStatusLineNamesTheBackendAndCarriesTheNotice) {
    QMainWindow window;
    NamedPlatform platform;
    lumicue::showBackend(window, platform, QStringLiteral("ご注意"));
    const auto* label = window.statusBar()->findChild<QLabel*>(QStringLiteral("StatusBarBackend"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("送信: Wayland (wlroots) — ご注意"));

    QMainWindow quiet;
    lumicue::platform::FakePlatform single; // one backend only: nothing to say
    lumicue::showBackend(quiet, single, QString());
    EXPECT_EQ(quiet.statusBar()->findChild<QLabel*>(QStringLiteral("StatusBarBackend")), nullptr);
}
