#pragma once
// Offscreen GUI tests: the six real windows over the fake platform, dialogs answered by script.

#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/open_text_file_dialog.h"
#include "platform/fake/fake_platform.h"
#include "ui_form_main.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace lumicue::testing {

class ScriptedDialogs : public AppDialogs {
public:
    void showError(QWidget*, const QString& text) override {
        errors.append(text);
        if (onError)
            onError(text);
    }
    void showInformation(QWidget*, const QString& text) override { informations.append(text); }
    bool askYesNo(QWidget*, const QString& text) override {
        questions.append(text);
        return answerYes;
    }
    int runModal(QDialog& dialog) override {
        ++modalCount;
        return onModal ? onModal(dialog) : QDialog::Rejected;
    }
    // Answers like a user: the encoding offered is recorded, then nextOpenFile's encoding, if
    // any, is picked in the dialog before its file is chosen. With realOpenDialog the dialog
    // itself runs, for a test that drives it.
    std::optional<OpenFileChoice> chooseTextFile(OpenTextFileDialog& dialog) override {
        ++openDialogCount;
        lastOpenDialog = &dialog;
        lastFilter = dialog.filterText();
        lastEncodings = dialog.encodingNames();
        offeredEncodingIndex = dialog.encodingIndex();
        if (realOpenDialog)
            return AppDialogs::chooseTextFile(dialog);
        if (!nextOpenFile)
            return std::nullopt;
        if (nextOpenFile->encodingIndex >= 0)
            dialog.setEncodingIndex(nextOpenFile->encodingIndex);
        return OpenFileChoice{nextOpenFile->path, dialog.encodingIndex()};
    }

    QString chooseSaveFile(QWidget*, const QString&, const QString& start,
                           const QString&) override {
        saveStarts.append(start);
        return nextSaveFile;
    }

    QStringList errors;
    // What chooseSaveFile answers ("" cancels) and where each dialog started.
    QString nextSaveFile;
    QStringList saveStarts;
    // Runs while the error box would be open, to look at the windows behind it.
    std::function<void(const QString&)> onError;
    QStringList informations;
    QStringList questions;
    bool answerYes = false;
    int modalCount = 0;
    // Fills in the dialog's controls and returns its result; the default answers Cancel.
    std::function<int(QDialog&)> onModal;
    // The file the user picks, and the encoding picked with it (-1: left as offered).
    std::optional<OpenFileChoice> nextOpenFile;
    bool realOpenDialog = false;
    int openDialogCount = 0;
    const OpenTextFileDialog* lastOpenDialog = nullptr;
    QString lastFilter;
    QStringList lastEncodings;
    int offeredEncodingIndex = -1;
};

// True while the last of the main window's step-aside calls on the fake is a step aside.
inline bool steppedAside(const platform::FakePlatform& platform) {
    const auto& calls = platform.calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->kind == "stepAside" || it->kind == "comeBack")
            return it->kind == "stepAside";
    return false;
}

// The sender's steps on the fake platform's virtual time: each step runs at its own moment.
class VirtualSends {
public:
    explicit VirtualSends(platform::FakePlatform& platform) : fake(platform) {}

    // Runs the steps that fall within the next `ms`, then moves the clock to the end.
    void run(std::int64_t ms = 0) {
        FormMain->sender().setManualStepping(true);
        const std::int64_t end = fake.monotonicMs() + ms;
        while (const auto at = FormMain->sender().nextStepAt()) {
            if (*at > end)
                break;
            step(*at);
        }
        if (end > fake.monotonicMs())
            fake.advance(end - fake.monotonicMs());
    }
    // Runs every queued send to its end.
    void settle() {
        FormMain->sender().setManualStepping(true);
        for (int guard = 0; guard < 100'000; ++guard) {
            const auto at = FormMain->sender().nextStepAt();
            if (!at)
                return;
            step(*at);
        }
        ADD_FAILURE() << "the sends never ended";
    }
    // Runs after each step, so tests can act between two steps of a send.
    std::function<void()> afterStep;

private:
    void step(std::int64_t at) {
        if (at > fake.monotonicMs())
            fake.advance(at - fake.monotonicMs());
        FormMain->sender().runNextStep();
        if (afterStep)
            afterStep();
    }
    platform::FakePlatform& fake;
};

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CreateForms(platform, dialogs);
        FormMain->sender().setManualStepping(true);
    }
    void TearDown() override { DestroyForms(); }

    TFormMain& main() { return *FormMain; }
    Ui::TFormMain& ui() { return FormMain->controls(); }

    platform::FakePlatform platform;
    ScriptedDialogs dialogs;
    VirtualSends sends{platform};
};

// The real windows over the fake platform with the program file inside a temporary folder, so
// the settings, guidance and phrase files are looked up there. Tests place their files in dir,
// then create the windows.
class SideFilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform.path = dir.filePath("lumicue").toStdU16String();
    }
    void TearDown() override {
        if (FormMain)
            DestroyForms();
    }

    TFormMain& main() { return *FormMain; }
    Ui::TFormMain& ui() { return FormMain->controls(); }

    QTemporaryDir dir;
    platform::FakePlatform platform;
    ScriptedDialogs dialogs;
    VirtualSends sends{platform};
};

} // namespace lumicue::testing
