#pragma once
// The main window. Declared once here; its handlers are defined in the folders of their
// subsystems (cues/, delivery/, playback/, settings/, display/).

#include "cues/cue_list_model.h"
#include "platform/platform.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>

class QMenu;

namespace Ui {
class TFormMain;
}

namespace lumicue {
class AppDialogs;
class OpenTextFileDialog;
} // namespace lumicue

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain(lumicue::platform::Platform& platform, lumicue::AppDialogs& dialogs,
              QWidget* parent = nullptr);
    ~TFormMain() override;

    // Controls by their names, for the other windows and for tests.
    Ui::TFormMain& controls() { return *ui; }
    lumicue::CueListModel& cueList() { return cueModel; }
    lumicue::platform::Platform& platform() { return plat; }
    lumicue::AppDialogs& dialogs() { return dlg; }
    QMenu* popupMenu() const { return PopupMenu1; }

    QTimer Timer1; // playback clock, 100 ms
    QTimer Timer2; // target watchdog, 10 000 ms

    // ---- application shell -------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void ReceiveDropFiles(const QStringList& paths);
    void Btn_ExitClick();
    QString GetApplicationNameAndVersion();
    void ShowPreparationView();
    void ShowSendingView();
    // Loads a file into the memo; returns false (and shows the error) when it fails.
    bool LoadScriptFile(const QString& path, int encodingIndex /* -1: byte-order mark */);

    // ---- settings and side files -------------------------------------------------------
    void LoadSettings();      // caption, window place, "次へ", display panel place
    void LoadGuidanceTexts(); // InfoText1, InfoText2
    void LoadPhraseFile();    // PhraseList, ComboBox1, ComboBox2, EditKao
    void FormClose();
    // The settings file's name; a non-empty title also becomes the caption. ownName asks for
    // the user's own file even before it exists.
    QString MakeIniFileName(const QString& title, const QString& extension, bool ownName);
    // Refills ComboBox2 with the phrases under that heading name and copies the first.
    void CollectPhrases(const QString& heading);

    // ---- cue list ----------------------------------------------------------------------
    void ReSetListView(int row);
    QString GetCountChar();
    void ClearCountChar();
    QString GetItemLV(int row, int field);
    void SetItemLV(int row, int field, const QString& text);
    void ButtonCountClick();
    int SelectedRow() const; // -1 when none
    void SelectRow(int row); // select and scroll into view

    // ---- script text and import --------------------------------------------------------
    void Btn_ReadClick();
    void Btn_ClearClick();
    void Btn_CopyStartClick();

    // ---- saving and editing ------------------------------------------------------------
    void BtnSaveClick();
    // Asks for the first file name of a script that has none (converted from LRC); false when
    // cancelled.
    bool askFirstSaveName();
    void Btn_EditClick();
    void ListView1DblClick();
    void mnEditClick();
    void mnTimeSetClick();
    void mnTimeClearClick();
    void mnEndmarkClick();
    void mnDispModeClick();
    void mnWrtModeClick();
    void mnAllDispClick();
    void mnAllWrtClick();

    // ---- delivery ----------------------------------------------------------------------
    void Btn_SelClick();
    // Both return true when every key of the sequence went to the chosen target; a send that
    // stopped (clipboard refused, target not in front) has already shown why.
    bool SendText(const QString& text);
    bool SendTextTime(const QString& text);
    void SetForegroundWindowEx(lumicue::platform::WindowHandle window);
    void Btn_OneClick();
    void Btn_CopyClick();
    void Btn_CountClick();
    void Btn_AnClick();
    void Btn_An2Click();
    void Btn_StartClick();
    void ComboBox1Change();
    void ComboBox2Change();
    void ButtonSendKaoClick();
    void PanelOutClick();
    void Timer2Timer();
    // Both output panels take the look for the current target and output state.
    void UpdateOutputPanels();
    // One send with the waits of the manual sends or of the playback clock.
    // A manual send shows its failure at once unless the caller takes the reason to show later.
    // The target is passed in, read when the command began: a watchdog tick in an earlier pump
    // must not turn a send meant for a closed target into a send to whatever window is in front.
    bool deliverText(lumicue::platform::WindowHandle target, const QString& text, bool fromClock,
                     QString* failureReason = nullptr);
    void setTargetButtonsEnabled(bool enabled);
    // The error box of a manual send that did not go out.
    void showSendFailure(const QString& reason);
    // Set when a line of the playback clock missed the target; cleared by the next good send
    // and by a new target choice.
    bool UndeliveredMark = false;

    // ---- playback ----------------------------------------------------------------------
    void Timer1Timer();
    void PanelTimeClick();
    void ButtonStartClick();
    void ButtonTimeSetClick();
    void Btn_SlowClick();
    void Btn_FastClick();
    void Btn_TempoDownClick();
    void Btn_TempoUpClick();
    // The two ways playback ends inside a tick: a stop (end mark, panel's stop request) and
    // running past the last timed row.
    void RunStopSteps();
    // Clock off and at 00:00.00, tempo 1, panel place kept, "モード" free again.
    void ResetStoppedClock();
    void RunEndOfListSteps();
    // DisplayTop, DisplayLeft and DisplayWidth take the display panel's place and width.
    void KeepDisplayPlace();
    void mnTimeMinusClick();
    void mnTimePlusClick();
    void mnAllTimeShiftClick();
    // Moves the selected row's time; a time that does not convert shows the error.
    void nudgeSelectedTime(std::int64_t deltaMs);

    // ---- display panel -----------------------------------------------------------------
    void Btn_OutClick();
    // Takes the main window out of sight, shows the display panel modally while the clock
    // goes on, then brings the main window back to its own place.
    void RunDisplayDetour(bool setDisplayMode);

    // Run-time state (public so that the other windows and the tests reach it, as the
    // handlers of every subsystem do).
    QStringList PhraseList;
    bool FirstShow = false;
    QString SaveFileName;
    // The LRC file the memo was converted from ("" otherwise): offered, as a text file, for
    // the first save, which never goes back over the LRC file unasked.
    QString LrcFileName;
    QString InfoText1;
    QString InfoText2;
    std::int64_t StartTime = 0; // monotonic ms; 0 = clear
    bool Running = false;
    int CueIndex = 0;
    int CountIndex = 1;
    float Tempo = 0.0f;
    std::int64_t TempoTime = 0; // monotonic ms; 0 = none
    int DisplayTop = 0;
    int DisplayLeft = 0;
    int DisplayWidth = 0;
    bool DisplayMode = false;
    lumicue::platform::WindowHandle TargetWindow = 0;
    // The owner of TargetWindow when it was chosen: a later window given the same handle is
    // not the target.
    lumicue::platform::WindowIdentity TargetIdentity;
    bool OutputOn = false;
    // "読込み"'s dialog, prepared once by FormCreate.
    lumicue::OpenTextFileDialog* OpenTextFileDialog1 = nullptr;

    // Out of the other windows' way while a dialog or a send needs the screen, and back on
    // top after: the window stays mapped and in its normal state on every window manager.
    void StepAside();
    void ComeBack();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPopupMenu();
    void connectHandlers();

    std::unique_ptr<Ui::TFormMain> ui;
    lumicue::platform::Platform& plat;
    lumicue::AppDialogs& dlg;
    lumicue::CueListModel cueModel;
    QMenu* PopupMenu1 = nullptr;
    bool closed = false;
};
