// Lumicue's own windows and handlers on the Windows platform plugin deliver through the Win32
// backend into a real EDIT window of another thread (run under Wine here): the target is chosen
// through the choice dialog, "ワンタッチ" sends, and the EDIT's text is read back. The overlay
// page follows the send, read by headless Chromium outside Wine.

#include "app/form_main.h"
#include "glyph_cells.h"
#include "platform/platform.h"
#include "support/delivery_steps.h"
#include "ui_form_main.h"
#include "win32_target.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace lumicue;
using lumicue::platform::WindowHandle;
using lumicue::win32test::TargetApp;

namespace {

const std::u16string kTargetTitle = u"Lumicue SHOWROOM 受信テスト";
const std::u16string kBystanderTitle = u"メモ帳 bystander";

// Runs the event loop until the condition holds or the limit passes.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

class GuiDeliveryWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        platform_ = platform::createNativePlatform();
        CreateForms(*platform_, dialogs_);
        FormMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain));
    }
    void TearDown() override {
        if (FormMain)
            DestroyForms();
    }

    Ui::TFormMain& ui() { return FormMain->controls(); }

    void importScript(const QByteArray& utf8) {
        lumicue::testing::readAndImportScript(dialogs_, dir_.filePath("script.txt"), utf8);
    }

    // "画面": the dialog answers by picking the row whose caption holds SHOWROOM.
    QStringList chooseTarget() {
        QStringList offered;
        dialogs_.onModal = [&offered](QDialog&) {
            offered = lumicue::testing::offeredCaptions(true);
            return int(TFormList::ResultOK);
        };
        ui().Btn_Sel->click();
        dialogs_.onModal = nullptr;
        return offered;
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::Platform> platform_;
    lumicue::testing::ScriptedDialogs dialogs_;
};

TEST_F(GuiDeliveryWin32, OneTouchDeliversIntoTheEditAndNothingOnceTheTargetIsGone) {
    // A comment box: Enter posts its line and clears it. Its accessibility tells the sender
    // the focus is in it and what it holds, so each line is seen in it and seen leaving it.
    TargetApp target(kTargetTitle, true, {40, 40, 440, 240}, /*commentBox=*/true);
    TargetApp bystander(kBystanderTitle);
    importScript("[00:01.00]きらめく夜空に〜\n[00:03.00]歌声を　届けて\n");
    ASSERT_EQ(FormMain->cueList().size(), 2);

    // Only the showroom window passes the title filter.
    EXPECT_EQ(chooseTarget(), QStringList{QString::fromStdU16String(kTargetTitle).toUpper()});
    ASSERT_EQ(FormMain->sender().target(), target.handle());
    ASSERT_TRUE(ui().Btn_One->isEnabled());

    FormMain->selectRow(0);
    // The import turns the ideographic space into a plain one.
    const std::u16string lines[] = {u"♪① きらめく夜空に〜", u"♪② 歌声を 届けて"};
    std::vector<std::u16string> expected;
    for (const std::u16string& line : lines) {
        SCOPED_TRACE(QString::fromStdU16String(line).toStdString());
        ui().Btn_One->click();
        expected.push_back(line);
        waitUntil([&] { return target.posted() == expected; }, 10'000);
        // The send ends after the last key is up; only then is "ワンタッチ" enabled again.
        waitUntil([] { return !FormMain->sender().busy(); }, 10'000);
        ASSERT_EQ(target.posted().size(), expected.size())
            << "box: " << QString::fromStdU16String(target.editText()).toStdString()
            << "; errors: " << dialogs_.errors.join(u'\n').toStdString()
            << "; alarm: " << FormMain->showState.alarm().toStdString()
            << "; check: " << FormMain->showState.deliveryCheck().toStdString();
        EXPECT_EQ(QString::fromStdU16String(target.posted().back()).toStdString(),
                  QString::fromStdU16String(line).toStdString());
        EXPECT_EQ(target.editText(), std::u16string());
    }
    // Delivered with the proof from the box, not only the clipboard read.
    EXPECT_EQ(FormMain->showState.deliveryCheck(),
              QStringLiteral("コメント欄を確かめて送信しています"));
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
    EXPECT_EQ(bystander.editText(), std::u16string());

    // The target goes away; the bystander is in front; one more press must refuse. The
    // watchdog stays out of it: the press itself has to notice.
    FormMain->Timer2.stop();
    const WindowHandle gone = target.handle();
    target.destroy();
    ASSERT_FALSE(platform_->windowExists(gone));
    platform_->setForegroundWindowEx(bystander.handle());
    ASSERT_TRUE(waitUntil([&] { return platform_->foregroundWindow() == bystander.handle(); }));
    FormMain->selectRow(0);
    ui().Btn_One->click();
    waitUntil([&] { return !dialogs_.errors.isEmpty(); });
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors.front().startsWith(QStringLiteral("送信できませんでした")))
        << dialogs_.errors.front().toStdString();
    QTest::qWait(500); // time for a stray paste or key to land
    EXPECT_EQ(bystander.editText(), std::u16string());
    EXPECT_TRUE(FormMain->isVisible());
}

QString readUtf8(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// tests/win32/overlay_probe.py watch (started by run_windows_suite.sh) renders the page on
// LUMICUE_OVERLAY_PORT, writes what #current shows once connected to LUMICUE_OVERLAY_READY and
// each later text of it to LUMICUE_OVERLAY_SEEN.
TEST_F(GuiDeliveryWin32, OverlayPageShowsTheOneTouchLine) {
    const int port = qEnvironmentVariableIntValue("LUMICUE_OVERLAY_PORT");
    const QString ready = qEnvironmentVariable("LUMICUE_OVERLAY_READY");
    const QString seen = qEnvironmentVariable("LUMICUE_OVERLAY_SEEN");
    if (port <= 0 || ready.isEmpty() || seen.isEmpty())
        GTEST_SKIP() << "no page reader: run by tests/win32/run_windows_suite.sh";
    FormMain->startOverlayOnPort(port);
    ASSERT_NE(FormMain->overlayServer(), nullptr) << dialogs_.errors.join(u' ').toStdString();

    TargetApp target(kTargetTitle);
    importScript("[00:01.00]ひかりの方へ\n[00:03.00]歌声を　届けて\n");
    ASSERT_EQ(chooseTarget().size(), 1);
    ASSERT_TRUE(ui().Btn_One->isEnabled());
    FormMain->selectRow(0);
    // The page is connected and shows no line yet.
    ASSERT_TRUE(waitUntil([&] { return readUtf8(ready).endsWith(u'\n'); }, 90000))
        << "the page reader never connected";
    EXPECT_EQ(readUtf8(ready), QStringLiteral("\n"));
    EXPECT_EQ(readUtf8(seen), QString());

    ui().Btn_One->click();
    const std::u16string expected = u"♪① ひかりの方へ\r\n";
    waitUntil([&] { return target.editText() == expected; });
    ASSERT_EQ(QString::fromStdU16String(target.editText()).toStdString(),
              QString::fromStdU16String(expected).toStdString());
    // The line that reached the target, and only it, is on the page.
    waitUntil([&] { return readUtf8(seen).endsWith(u'\n'); }, 10000);
    EXPECT_EQ(readUtf8(seen).toStdString(), "♪① ひかりの方へ\n");
    QFile done(QFileInfo(seen).dir().filePath(QStringLiteral("DONE")));
    EXPECT_TRUE(done.open(QIODevice::WriteOnly));
}

// The captions are drawn with real glyphs: in a grab of the screen, each Japanese caption
// splits into glyphs that differ from each other (a missing font draws one box for all).
TEST_F(GuiDeliveryWin32, JapaneseCaptionsAreDrawnOnScreen) {
    FormMain->raise();
    FormMain->activateWindow();
    ui().EditKao->setFocus(); // no focus frame on the buttons looked at
    QTest::qWait(300);
    QScreen* screen = FormMain->screen();
    ASSERT_NE(screen, nullptr);
    const QRect frame = FormMain->frameGeometry();
    const QImage shot =
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString keep = qEnvironmentVariable("LUMICUE_SCREENSHOT");
    if (!keep.isEmpty())
        shot.save(keep);
    // Positions of the captions, for the same check on the packaged program's window.
    QFile places(qEnvironmentVariable("LUMICUE_CAPTION_PLACES"));
    const bool writePlaces = !places.fileName().isEmpty() && places.open(QIODevice::WriteOnly);

    // Captions on screen at the start ("ワンタッチ" shows only once a script is ready).
    QAbstractButton* const buttons[] = {ui().Btn_Sel, ui().Btn_Read, ui().Btn_CopyStart};
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        const QPoint atFrame = button->mapToGlobal(QPoint(0, 0)) - frame.topLeft();
        const QRect inner = QRect(atFrame, button->size()).adjusted(3, 3, -3, -3);
        const QImage gray = shot.copy(inner).convertToFormat(QImage::Format_Grayscale8);
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < gray.height(); ++y) {
            const uchar* row = gray.constScanLine(y);
            pixels.insert(pixels.end(), row, row + gray.width());
        }
        const win32test::GlyphCells cells =
            win32test::glyphCells(pixels.data(), gray.width(), gray.height());
        const int glyphs = static_cast<int>(button->text().size());
        EXPECT_GE(cells.count, glyphs - 1);
        EXPECT_GE(cells.distinct, std::min(glyphs, cells.count) - 1);
        EXPECT_GE(cells.distinct, 2);
        if (writePlaces)
            places.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                             .arg(inner.x())
                             .arg(inner.y())
                             .arg(inner.width())
                             .arg(inner.height())
                             .arg(glyphs)
                             .toUtf8());
    }
}

} // namespace
