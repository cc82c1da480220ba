#pragma once
// The real windows over the fake platform, with a target to choose and both output panels.

#include "app/clickable_panel.h"
#include "delivery/form_list.h"
#include "display/form_display.h"
#include "support/gui_fixture.h"
#include "ui_form_list.h"

#include <QTableWidget>

namespace lumicue::testing {

class DeliveryFixture : public GuiFixture {
protected:
    static constexpr platform::WindowHandle kTarget = 42;
    static constexpr platform::WindowHandle kOther = 7;

    void SetUp() override {
        GuiFixture::SetUp();
        platform.addWindow(kOther, u"Terminal");
        platform.addWindow(kTarget, u"Live - showroom - Browser");
        platform.foreground = kOther;
        // Guidance texts to send: without one, its button stays off whatever the target.
        main().InfoText1 = QStringLiteral("案内1");
        main().InfoText2 = QStringLiteral("案内2");
        // The display panel's twin, when that window does not carry one of its own.
        if (!FormDisplay->findChild<ClickablePanel*>(QStringLiteral("PanelOut"))) {
            auto* panel = new ClickablePanel(FormDisplay);
            panel->setObjectName(QStringLiteral("PanelOut"));
        }
    }

    ClickablePanel* twin() {
        return FormDisplay->findChild<ClickablePanel*>(QStringLiteral("PanelOut"));
    }

    // Caption, background and text colour, e.g. "出力 #ff0000 #ffffff".
    static QString look(const ClickablePanel* panel) {
        return QStringLiteral("%1 %2 %3")
            .arg(panel->text(), panel->palette().color(QPalette::Window).name(),
                 panel->palette().color(QPalette::WindowText).name());
    }
    // Both panels must always agree; returns the look of the main window's one.
    QString panels() {
        const QString main = look(ui().PanelOut);
        EXPECT_EQ(look(twin()), main);
        return main;
    }

    static inline const QString kNoTargetLook = QStringLiteral("表示 #ffffff #000000");
    static inline const QString kOutputOnLook = QStringLiteral("出力 #ff0000 #ffffff");
    static inline const QString kOutputOffLook = QStringLiteral("表示 #ffffff #ff0000");

    static int rowOf(QTableWidget* list, platform::WindowHandle handle) {
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->item(i, 0)->data(Qt::UserRole).toULongLong() == handle)
                return i;
        return -1;
    }

    // "画面", pick the window in the dialog, OK.
    void chooseTarget(platform::WindowHandle handle = kTarget) {
        dialogs.onModal = [handle](QDialog&) {
            auto* list = FormList->controls().ListView1;
            list->selectRow(rowOf(list, handle));
            return int(TFormList::ResultOK);
        };
        main().Btn_SelClick();
        dialogs.onModal = nullptr;
    }

    bool targetButtonsEnabled() {
        const bool one = ui().Btn_One->isEnabled();
        EXPECT_EQ(ui().Btn_Count->isEnabled(), one);
        EXPECT_EQ(ui().Btn_An->isEnabled(), one);
        EXPECT_EQ(ui().Btn_An2->isEnabled(), one);
        return one;
    }

    // The cue list rows: text and count mark.
    void setRows(const std::vector<std::pair<QString, QString>>& rows) {
        std::vector<CueRow> cues;
        for (const auto& [text, mark] : rows) {
            CueRow row;
            row.text = text;
            row.pre = mark;
            cues.push_back(row);
        }
        main().cueList().resetRows(std::move(cues));
        main().showSendingView();
    }

    // Clipboard texts in order, each a send or a copy.
    std::vector<QString> clipboardTexts() {
        std::vector<QString> out;
        for (const auto& call : platform.callsOfKind("clipboard"))
            out.push_back(QString::fromStdU16String(call.text));
        return out;
    }
};

} // namespace lumicue::testing
