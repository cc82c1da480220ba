#pragma once
// The main window. Declared once here; its handlers are defined in the folders of their
// subsystems (cues/, delivery/, playback/, settings/, display/).

#include "cues/cue_list_model.h"
#include "cues/script_document.h"
#include "delivery/sender.h"
#include "overlay/overlay_port_option.h"
#include "platform/platform.h"
#include "playback/show_clock.h"
#include "show/show_commands.h"
#include "show/show_state.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class TFormMain;
}

namespace lumicue {
class AppDialogs;
class IniFile;
class OpenTextFileDialog;
class WorkKeeper;
class OverlayServer;
class SetlistModel;
class SetlistPanel;
class HandsFree;
class ListColumns;
} // namespace lumicue

class TFormMain : public QMainWindow, private lumicue::ShowHands {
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
    // Every send goes through it; it owns the target, the output switch and the missed lines.
    lumicue::Sender& sender() { return *Sender1; }
    // The cue list's column widths: fitted to the content, kept where set by hand.
    lumicue::ListColumns& listColumns() { return *Columns; }
    // Undo of every clearing or replacing action, and the autosave of unsaved work.
    lumicue::WorkKeeper& work() { return *Work; }

    // What the show is doing: lines, clock, target, output, missed lines. The sender and the
    // clock change it; the panels and the overlay observe it.
    lumicue::ShowState Show;
    // Every performer's command, whichever way it comes in, goes through it.
    lumicue::ShowCommands& commands() { return Commands; }

    // The playback clock: its state, its 100 ms tick (Timer1) and the due row's single shot.
    lumicue::ShowClock& clock() { return PlayClock; }
    QTimer Timer2; // target watchdog: the window system's close notice, read every 200 ms

    // ---- application shell -------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void ReceiveDropFiles(const QStringList& paths);
    void Btn_ExitClick();
    QString GetApplicationNameAndVersion();
    void ShowPreparationView();
    void ShowSendingView();
    // The page the document says, the other of the two hidden.
    void showDocumentPage();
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

    // ---- overlay page (overlay/) --------------------------------------------------------
    void CheckBoxOverlayClick();
    // --overlay-port: the server on, on that port, for this run.
    void StartOverlayOnPort(int port);
    // Starts (on port) or stops the server; false when it did not end up as asked (the
    // performer was told why).
    bool SwitchOverlay(bool on, int port);
    // The server again as the overlay's checkbox and the remote control say (after the
    // remote control was switched or given a new token).
    void RestartLocalServer();
    void LoadOverlaySettings(const lumicue::IniFile& ini);
    void SaveOverlaySettings(lumicue::IniFile& ini) const;
    // The running server, null while off (and always in a build without it). It runs while
    // the overlay or the remote control is on.
    lumicue::OverlayServer* overlayServer() const { return Overlay; }

    // ---- setlist (setlist/) ---------------------------------------------------------------
    // Reads a playlist into the setlist panel; no song opens until the performer steps to one.
    bool OpenSetlistFile(const QString& path, int encodingIndex /* -1: the last choice */);
    // Opens one song of the setlist: the clock stops, its text becomes the memo and the cue
    // list in one undo step, the first row is selected; target and output stay. False, with
    // the reason, when the song cannot be read.
    bool OpenSong(int index, QString* reason = nullptr);
    // The next (+1) or previous (-1) song that can be opened, passing over the others; false,
    // with the reason, when there is none.
    bool StepSong(int step, QString* reason = nullptr);
    // The setlist and song an autosave held, read again; the song's text came with the work.
    void RestoreSetlist(const QString& path, int current);
    void SetlistSaveClick();
    void SetlistCloseClick();
    lumicue::SetlistModel& setlist() { return *Setlist1; }
    lumicue::SetlistPanel* setlistPanel() const { return SetlistPanel1; }
    // ---- global keys, --action, the remote control (control/) ---------------------------
    // Made by LoadSettings.
    lumicue::HandsFree* handsFree() const { return Hands; }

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
    // Asks for the first file name of a script that has none (converted from LRC), offering
    // `offered`; nothing when cancelled.
    std::optional<QString> askFirstSaveName(const QString& lrcFileName, const QString& offered);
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
    // Both queue the text for the sender and return at once; the line goes out when the sends
    // before it are done. A manual send that does not go out shows why.
    void SendText(const QString& text);
    void SendTextTime(const QString& text);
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
    // A right click on either output panel: the performer has seen the missed lines.
    void PanelOutAcknowledge();
    void Timer2Timer();
    // Both output panels take the look for the current target, output state and missed lines.
    void UpdateOutputPanels();
    // Queues one manual send to the target read at the press. `finished` runs after the send,
    // with the main window back.
    void queueManualSend(const QString& text, bool stepAside,
                         std::function<void(const lumicue::InjectionResult&)> finished = {});
    // Queues a line the clock fired from `row`.
    // line: the show state's serial of the line, whose delivery the send reports (0: none).
    // A clock line and its answer: with 先行送信 its send starts before the show state takes
    // the line (at its due moment), so the answer may come first and waits here until then.
    struct DueLine {
        std::uint64_t serial = 0; // 0 until the show state has the line
        std::optional<lumicue::ShowState::Delivery> answer;
    };
    void queueClockSend(const QString& text, int row, std::uint64_t line = 0);
    void queueClockSend(const QString& text, int row, std::shared_ptr<DueLine> line);
    // The fired line still waiting for its due moment goes to the show state now.
    void PublishDueLineNow();
    // The lines are cleared: a fired line that has not come due is not shown after that.
    void ForgetDueLine() {
        DueLineTimer.stop();
        DueLinePublish = nullptr;
    }
    QTimer DueLineTimer;
    std::function<void()> DueLinePublish;
    // A clock line that did not go out: its row says so, the panels count it and say why.
    void MarkMissedLine(int row, const QString& rowText, const QString& text,
                        const QString& reason);
    // The show state's lines after `row` was sent or fired with `text`; returns the line's
    // serial.
    std::uint64_t PublishLines(int row, const QString& text, lumicue::ShowState::Delivery delivery);
    // Closes the program's own open popup (menu, combo list) so no key lands in it.
    void CloseOwnPopups();
    void setTargetButtonsEnabled(bool enabled);
    // The error box of a manual send that did not go out.
    void showSendFailure(const QString& reason);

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
    // The tempo label beside its buttons, from the clock's tempo (×1.00 once the clock stops:
    // the next run starts there).
    void ShowTempo();
    // While playback runs, arms the due timer for the moment the row at CueIndex comes due.
    void ArmDueTick();
    // How early a clock line starts its send: 先行送信's number, or the measured send with 自動.
    int SendLeadMs();
    // Keeps CueIndex on the same row while the cue list is edited during playback.
    void FollowListEdits();
    // The clock stops as a click on the clock panel stops it, whatever state it is in.
    void StopClock();
    // DisplayTop, DisplayLeft and DisplayWidth take the display panel's place and width.
    void KeepDisplayPlace();
    void mnTimeMinusClick();
    void mnTimePlusClick();
    void mnAllTimeShiftClick();
    // Moves the selected row's time; a time that does not convert shows the error.
    void nudgeSelectedTime(std::int64_t deltaMs);

    // ---- the performer's commands, carried out (show/command_handlers.cpp) -------------
    lumicue::CommandAnswer oneTouch();
    lumicue::CommandAnswer copyLine();
    lumicue::CommandAnswer switchClock();
    lumicue::CommandAnswer startFromSelectedRow();
    lumicue::CommandAnswer shiftClock(int ms);
    lumicue::CommandAnswer stepTempo(double step);
    lumicue::CommandAnswer switchOutput(bool on);
    lumicue::CommandAnswer restart();
    // Btn_One and Btn_Copy as their commands' rules say.
    void UpdateCommandButtons();

    // ---- display panel -----------------------------------------------------------------
    void Btn_OutClick();
    // Takes the main window out of sight, shows the display panel modally while the clock
    // goes on, then brings the main window back to its own place.
    void RunDisplayDetour(bool setDisplayMode);
    // "開始" with "モード" ticked: the detour, on the next turn of the event loop.
    QTimer displayDetourSoon;

    // Run-time state (public so that the other windows and the tests reach it, as the
    // handlers of every subsystem do).
    QStringList PhraseList;
    bool FirstShow = false;
    // The files behind the memo and the list, and which of their pages is shown.
    lumicue::ScriptDocument document;
    // The upper-case text a window title must contain to be offered; set at creation and
    // changed only by the choice dialog's re-read. Kept for the run only.
    QString TitleFilter;
    QString InfoText1;
    QString InfoText2;
    int CountIndex = 1;
    int DisplayTop = 0;
    int DisplayLeft = 0;
    int DisplayWidth = 0;
    bool DisplayMode = false;
    // The folder of the script last read or saved: the save dialog starts there.
    QString LastFolder;
    // The encoding chosen last in "読込み", from the settings file until the dialog exists.
    int ChosenEncoding = 0;
    // Newest first, at most 8; kept in the settings file with the show's set-up.
    QStringList RecentFiles;
    void rememberRecentFile(const QString& path);
    // "案内1出力"/"案内2出力" usable only with a target and a guidance text to send.
    void UpdateGuidanceButtons(bool targetChosen);
    // A short note in the status line (the encoding a file was read in, what a conversion did).
    void ShowStatus(const QString& text);
    QString StatusText() const;
    // [Overlay] of the settings file: Enabled, Port; the command line's port for this run.
    bool OverlayEnabled = false;
    int OverlayPort = lumicue::kDefaultOverlayPort;
    int OverlayRunPort = 0;
    // "読込み"'s dialog, made at its first use (a file dialog is a good part of the start-up
    // otherwise) and kept for the run, so the folder and the encoding chosen last stay chosen.
    lumicue::OpenTextFileDialog& openDialog();
    lumicue::OpenTextFileDialog* OpenTextFileDialog1 = nullptr; // null until then

    // Out of the other windows' way while a dialog or a send needs the screen, and back on
    // top after: the window stays mapped and in its normal state on every window manager.
    void StepAside();
    void ComeBack();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    lumicue::ShowFacts showFacts() const override;
    lumicue::CommandAnswer carryOut(lumicue::Command c) override;
    lumicue::CommandAnswer request(lumicue::Command c) override;

    void buildPopupMenu();
    void connectHandlers();
    void buildExtras();
    void SetUpOverlay();
    void SetUpSetlist();

    std::unique_ptr<Ui::TFormMain> ui;
    lumicue::platform::Platform& plat;
    lumicue::AppDialogs& dlg;
    lumicue::CueListModel cueModel;
    std::unique_ptr<lumicue::Sender> Sender1;
    lumicue::ShowClock PlayClock;
    QMenu* PopupMenu1 = nullptr;
    lumicue::ListColumns* Columns = nullptr;   // a child of the list
    lumicue::WorkKeeper* Work = nullptr;       // owned as a child
    lumicue::OverlayServer* Overlay = nullptr; // a child of this window
    lumicue::SetlistModel* Setlist1 = nullptr; // a child of this window
    lumicue::SetlistPanel* SetlistPanel1 = nullptr;
    lumicue::HandsFree* Hands = nullptr; // a child of this window
    bool closed = false;
    // A one-touch send is under way: the send buttons wait for it.
    bool oneTouchUnderWay = false;
    lumicue::ShowCommands Commands{*this};
};
