#pragma once
// The display panel: a narrow always-on-top strip that stands in for the main window during a
// performance. Its clock buttons only leave requests; the playback clock takes them each tick.

#include "show/show_commands.h"

#include <QDialog>
#include <QMargins>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

class ClickablePanel;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TFormDisplay;
}

namespace lumicue {
class AppDialogs;
class ShowState;
namespace platform {
class Platform;
}
} // namespace lumicue

class TFormDisplay : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeight = 116;
    static constexpr int kMinimumWidth = 500;

    explicit TFormDisplay(lumicue::platform::Platform& platform, QWidget* parent = nullptr);
    ~TFormDisplay() override;

    // From now on the lines, the clock, the output switch and the alarm shown are the show
    // state's.
    void Observe(const lumicue::ShowState& show);
    // Shows the panel modally through the dialog runner and returns its result.
    int ShowModal(lumicue::AppDialogs& dialogs);
    bool Showing() const { return showing; }
    // The frame's top-left on the desktop, where the panel is or was left, as the settings
    // keep it.
    QPoint Place() const;

    void FormActivate();
    void BitBtnMClick();
    void BitBtnPClick();
    void BtnTempoSlowClick();
    void BtnTempoFastClick();
    void PanelTimeClick();
    void Btn_OutClick();
    void Timer1Timer();
    void PanelOutClick();

    ClickablePanel* PanelOut = nullptr;
    // Stands over the previous line while something went wrong; a click acknowledges it.
    ClickablePanel* LabelAlarm = nullptr;
    // Shows the alarm in plain words, or the previous line again when there is none.
    void ShowAlarm(const QString& alarm);
    // 「次の曲: …」 in a small line under the lines; hidden for "" (no setlist, the last song).
    QLabel* LabelNextSong = nullptr;
    void ShowNextSong(const QString& title);
    QLineEdit* EditText1 = nullptr; // the line fired last
    QLineEdit* EditText2 = nullptr; // the line before it
    QPushButton* BitBtnM = nullptr;
    QPushButton* BitBtnP = nullptr;
    ClickablePanel* PanelTime = nullptr;
    QPushButton* BtnTempoSlow = nullptr;
    QPushButton* BtnTempoFast = nullptr;
    QPushButton* Btn_Out = nullptr;
    QTimer Timer1; // close timer

signals:
    // A button was pressed: the performer's command, asked of the show.
    void commandAsked(lumicue::Command c);

public slots:
    // Escape does not close the panel; only "リスト表示へ" and the close timer do.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    // The close box and Alt+F4 ask the clock to stop instead of closing.
    void closeEvent(QCloseEvent* event) override;

private:
    void endShowing();
    void ShowStateChanged();
    void ShowClockChanged();

    std::unique_ptr<Ui::TFormDisplay> ui;
    lumicue::platform::Platform& plat;
    const lumicue::ShowState* observed = nullptr;
    bool showing = false;
    bool closing = false;
    std::optional<QMargins> lastFrameMargins; // of the last showing, as the manager drew it
};
