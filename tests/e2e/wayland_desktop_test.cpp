// Lumicue's own windows on a headless Wayland compositor (sway, or KWin's virtual session;
// LUMICUE_E2E_COMPOSITOR names it), delivering through the Wayland backend into native Wayland
// windows: a Qt line edit, a GTK entry and (where installed) the foot terminal. The target is
// chosen by title in the choice dialog; one-touch and clock lines must arrive exact. Exits with
// 77 (reported as skipped) when the compositor cannot start here.

#include "platform/wayland/wayland_platform.h"
#include "support/delivery_steps.h"
#include "support/gui_fixture.h"
#include "support/recorded_lines.h"
#include "support/wayland_session.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::WaylandSession;
using namespace std::chrono_literals;

namespace {

WaylandSession* session = nullptr;
std::string compositor;

const char* const kLine = "こんにちは〜世界";

using lumicue::testing::recorded;

class WaylandDelivery : public ::testing::Test {
protected:
    struct Target {
        pid_t pid = 0;
        WindowHandle window = 0;
        std::string record;
    };

    void SetUp() override {
        std::string whyNot;
        platform_ = createWaylandPlatform(whyNot);
        ASSERT_TRUE(platform_) << whyNot;
        dir_ = std::filesystem::temp_directory_path() /
               ("lumicue-e2e-wayland-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        CreateForms(*platform_, dialogs_);
        forms_ = true;
        FormMain->show();
        // Lumicue's own main window is a native toplevel of the compositor too.
        ASSERT_TRUE(QTest::qWaitFor([] { return FormMain->isVisible(); }, 10000));
        ui().CheckBoxTAB->setChecked(false);
    }

    void TearDown() override {
        for (const Target& t : started_)
            session->stop(t.pid);
        if (forms_)
            DestroyForms();
        platform_.reset();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    Ui::TFormMain& ui() { return FormMain->controls(); }

    WindowHandle windowTitled(const std::u16string& title) {
        for (const TopLevelWindow& w : platform_->enumerateWindows())
            if (w.title == title)
                return w.handle;
        return 0;
    }

    std::string listedTitles() {
        QStringList titles;
        for (const TopLevelWindow& w : platform_->enumerateWindows())
            titles << QString::fromStdU16String(w.title);
        return titles.join(QStringLiteral(" | ")).toStdString();
    }

    // Starts a program whose window has this title; its record file's path is appended to
    // argv. Waits until the window is listed.
    Target start(std::vector<std::string> argv, const char* title) {
        Target t;
        t.record = (dir_ / (std::to_string(started_.size()) + ".txt")).string();
        argv.push_back(t.record);
        t.pid = session->launch(argv);
        const std::u16string wanted = QString::fromUtf8(title).toStdU16String();
        (void)QTest::qWaitFor(
            [&] {
                t.window = windowTitled(wanted);
                return t.window != 0;
            },
            30000);
        started_.push_back(t);
        return t;
    }

    Target startQt(const char* title, bool recordEdits = false) {
        std::vector<std::string> argv = {LUMICUE_E2E_TARGET, title};
        if (recordEdits) {
            // The record file comes before the option.
            Target t =
                start({"sh", "-c", "exec \"$0\" \"$1\" \"$2\" --edits", LUMICUE_E2E_TARGET, title},
                      title);
            return t;
        }
        return start(argv, title);
    }

    void importScript(const QByteArray& utf8) {
        lumicue::testing::readAndImportScript(
            dialogs_, QString::fromStdString((dir_ / "script.txt").string()), utf8);
    }

    // "画面": the showroom window is picked in the choice dialog.
    void chooseTarget() {
        dialogs_.onModal = [](QDialog&) {
            (void)lumicue::testing::offeredCaptions(true);
            return int(TFormList::ResultOK);
        };
        ui().Btn_Sel->click();
        dialogs_.onModal = nullptr;
    }

    static bool waitSendsDone(int ms = 10'000) {
        return QTest::qWaitFor([] { return !FormMain->sender().busy(); }, ms);
    }

    static std::vector<std::string> waitRecorded(const Target& t, std::size_t count) {
        (void)QTest::qWaitFor([&] { return recorded(t.record).size() >= count; }, 5000);
        return recorded(t.record);
    }

    std::unique_ptr<Platform> platform_;
    lumicue::testing::ScriptedDialogs dialogs_;
    std::filesystem::path dir_;
    std::vector<Target> started_;
    bool forms_ = false;
};

TEST_F(WaylandDelivery, OneTouchAndClockLinesArriveExactInNativeWindows) {
    struct Program {
        const char* program;
        const char* title;
        std::vector<std::string> argv; // the record file's path follows
        std::string prefix;            // what the target writes before each line
        bool here;                     // run under this compositor
    };
    const Program programs[] = {
        {LUMICUE_E2E_TARGET,
         "Lumicue showroom Qt",
         {LUMICUE_E2E_TARGET, "Lumicue showroom Qt"},
         "LINE ",
         true},
        {"python3",
         "Lumicue showroom GTK",
         {"/usr/bin/python3", LUMICUE_E2E_GTK_TARGET, "Lumicue showroom GTK"},
         "LINE ",
         true},
        // foot pastes with Ctrl+Shift+V; cat writes each line the Enter ends. Under KWin's
        // virtual session foot shows no window here.
        {"foot",
         "Lumicue showroom foot",
         {"foot", "--title=Lumicue showroom foot", "sh", "-c", "stty -echo; exec cat > \"$0\""},
         "",
         compositor == "sway"},
        // Chromium pastes what it reads and maps no key by the keymap for the text: the line
        // must come through the clipboard whole.
        {"chromium",
         "Lumicue showroom Chromium",
         {"/usr/bin/python3", LUMICUE_E2E_CHROMIUM_TARGET, "Lumicue showroom Chromium"},
         "LINE ",
         compositor == "sway"},
    };
    importScript(QByteArray("[00:01.00]") + kLine + "\n[00:02.00]二行目①\n");
    ASSERT_EQ(FormMain->cueList().size(), 2);
    for (const Program& program : programs) {
        SCOPED_TRACE(program.title);
        if (!program.here)
            continue;
        ASSERT_TRUE(program.program[0] == '/' || WaylandSession::installed(program.program))
            << program.program << " is not installed (scripts/install-deps.sh test)";
        const Target target = start(program.argv, program.title);
        ASSERT_NE(target.window, 0u) << "listed: " << listedTitles();
        QTest::qWait(500); // the program inside the terminal, or the page, starts
        chooseTarget();
        ASSERT_EQ(FormMain->sender().target(), target.window);

        // One-touch on the first row, then the clock from the second, which is due at once.
        FormMain->selectRow(0);
        const auto pressed = std::chrono::steady_clock::now();
        ui().Btn_One->click();
        ASSERT_TRUE(waitSendsDone());
        const auto sent = std::chrono::steady_clock::now();
        std::printf(
            "%s: one-touch send %lld ms\n", program.title,
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(sent - pressed).count()));
        emit ui().PanelTime->clicked(); // the clock counts
        FormMain->selectRow(1);
        ui().ButtonStart->click();
        const std::vector<std::string> expected = {program.prefix + "♪① " + kLine,
                                                   program.prefix + "♪② 二行目①"};
        EXPECT_EQ(waitRecorded(target, expected.size()), expected);
        ASSERT_TRUE(waitSendsDone());
        if (FormMain->clock().state().running)
            emit ui().PanelTime->clicked();
        EXPECT_EQ(FormMain->sender().missedLines(), 0);
        // The app_id names the program in the choice, and the target was in front last.
        EXPECT_FALSE(platform_->windowIdentity(target.window).windowClass.empty());
        const std::vector<WindowHandle> recent = platform_->windowsByRecentUse();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), target.window);
        EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
        session->stop(target.pid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !platform_->windowExists(target.window); }, 5000));
    }
}

TEST_F(WaylandDelivery, BystanderTakingTheFrontBetweenPasteAndEnterGetsNothing) {
    const Target target = startQt("Lumicue showroom 受信", true);
    const Target bystander = startQt("端末 bystander", true);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    importScript(QByteArray("[00:01.00]") + kLine + "\n");
    chooseTarget();
    ASSERT_EQ(FormMain->sender().target(), target.window);

    FormMain->selectRow(0);
    ui().Btn_One->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FormMain->sender().phase() == InjectionPhase::BeforeEnter; }, 5000));
    // The paste is in the target's box when the bystander comes to the front.
    platform_->setForegroundWindowEx(bystander.window);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return platform_->foregroundWindow() == bystander.window; }, 2000));
    ASSERT_TRUE(waitSendsDone());
    const std::string line = std::string("♪① ") + kLine;
    const std::vector<std::string> all = waitRecorded(target, 3);
    EXPECT_NE(std::find(all.begin(), all.end(), "LINE " + line), all.end())
        << "the line did not arrive";
    QTest::qWait(300); // room for a stray key to land
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
}

TEST_F(WaylandDelivery, ClosedTargetGivesAnErrorAndNoKeyElsewhere) {
    const Target target = startQt("Lumicue showroom 受信", false);
    const Target bystander = startQt("端末 bystander", true);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    importScript(QByteArray("[00:01.00]") + kLine + "\n");
    chooseTarget();
    ASSERT_EQ(FormMain->sender().target(), target.window);

    session->stop(target.pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform_->windowExists(target.window); }, 5000));
    platform_->setForegroundWindowEx(bystander.window);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return platform_->foregroundWindow() == bystander.window; }, 2000));
    FormMain->selectRow(0);
    ui().Btn_One->click();
    ASSERT_TRUE(waitSendsDone());
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors.front().startsWith(QStringLiteral("送信できませんでした")))
        << dialogs_.errors.front().toStdString();
    QTest::qWait(500); // time for a stray paste or key to land
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* named = std::getenv("LUMICUE_E2E_COMPOSITOR");
    compositor = named && *named ? named : "sway";
    static WaylandSession wayland;
    if (auto why = wayland.start(compositor, LUMICUE_DESKTOP_ENTRY)) {
        std::printf("SKIPPED: %s: %s\n", compositor.c_str(), why->c_str());
        return 77;
    }
    std::printf("compositor: %s on %s\n", compositor.c_str(), wayland.socket().c_str());
    session = &wayland;
    // Lumicue's own windows are native Wayland windows on the same compositor.
    qputenv("QT_QPA_PLATFORM", "wayland");
    qunsetenv("DISPLAY");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
