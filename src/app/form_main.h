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
    lumicue::Sender& sender() { return *lineSender; }
    // The cue list's column widths: fitted to the content, kept where set by hand.
    lumicue::ListColumns& listColumns() { return *Columns; }
    // Undo of every clearing or replacing action, and the autosave of unsaved work.
    lumicue::WorkKeeper& work() { return *workKeeper; }

    // What the show is doing: lines, clock, target, output, missed lines. The sender and the
    // clock change it; the panels and the overlay observe it.
    lumicue::ShowState showState;
    // Every performer's command, whichever way it comes in, goes through it.
    lumicue::ShowCommands& commands() { return showCommands; }

    // The playback clock: its state, its 100 ms tick (Timer1) and the due row's single shot.
    lumicue::ShowClock& clock() { return playClock; }
    QTimer Timer2; // target watchdog: the window system's close notice, read every 200 ms

    // ---- application shell -------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void ReceiveDropFiles(const QStringList& paths);
    void Btn_ExitClick();
    QString GetApplicationNameAndVersion();
    void showPreparationView();
    void showSendingView();
    // The page the document says, the other of the two hidden.
    void showDocumentPage();
    // Loads a file into the memo; returns false (and shows the error) when it fails.
    bool loadScriptFile(const QString& path, int encodingIndex /* -1: byte-order mark */);

    // ---- settings and side files -------------------------------------------------------
    void loadSettings();      // caption, window place, "次へ", display panel place
    void loadGuidanceTexts(); // InfoText1, InfoText2
    void loadPhraseFile();    // PhraseList, ComboBox1, ComboBox2, EditKao
    void FormClose();
    // The settings file's name; a non-empty title also becomes the caption. ownName asks for
    // the user's own file even before it exists.
    QString MakeIniFileName(const QString& title, const QString& extension, bool ownName);
    // Refills ComboBox2 with the phrases under that heading name and copies the first.
    void collectPhrases(const QString& heading);

    // ---- overlay page (overlay/) --------------------------------------------------------
    void checkBoxOverlayClick();
    // --overlay-port: the server on, on that port, for this run.
    void startOverlayOnPort(int port);
    // Starts (on port) or stops the server; false when it did not end up as asked (the
    // performer was told why).
    bool switchOverlay(bool on, int port);
    // The server again as the overlay's checkbox and the remote control say (after the
    // remote control was switched or given a new token).
    void restartLocalServer();
    void loadOverlaySettings(const lumicue::IniFile& ini);
    void saveOverlaySettings(lumicue::IniFile& ini) const;
    // The running server, null while off (and always in a build without it). It runs while
    // the overlay or the remote control is on.
    lumicue::OverlayServer* overlayServer() const { return overlay; }

    // ---- setlist (setlist/) ---------------------------------------------------------------
    // Reads a playlist into the setlist panel; no song opens until the performer steps to one.
    bool openSetlistFile(const QString& path, int encodingIndex /* -1: the last choice */);
    // Opens one song of the setlist: the clock stops, its text becomes the memo and the cue
    // list in one undo step, the first row is selected; target and output stay. False, with
    // the reason, when the song cannot be read.
    bool openSong(int index, QString* reason = nullptr);
    // The next (+1) or previous (-1) song that can be opened, passing over the others; false,
    // with the reason, when there is none.
    bool stepSong(int step, QString* reason = nullptr);
    // The setlist and song an autosave held, read again; the song's text came with the work.
    void restoreSetlist(const QString& path, int current);
    void setlistSaveClick();
    void setlistCloseClick();
    lumicue::SetlistModel& setlist() { return *setlistModel; }
    lumicue::SetlistPanel* setlistPanel() const { return setlistView; }
    // ---- global keys, --action, the remote control (control/) ---------------------------
    // Made by loadSettings.
    lumicue::HandsFree* handsFree() const { return hands; }

    // ---- cue list ----------------------------------------------------------------------
    void ReSetListView(int row);
    QString GetCountChar();
    void clearCountChar();
    QString GetItemLV(int row, int field);
    void SetItemLV(int row, int field, const QString& text);
    void ButtonCountClick();
    int selectedRow() const; // -1 when none
    void selectRow(int row); // select and scroll into view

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
    void setForegroundWindowEx(lumicue::platform::WindowHandle window);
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
    void panelOutAcknowledge();
    void Timer2Timer();
    // Both output panels take the look for the current target, output state and missed lines.
    void updateOutputPanels();
    // Queues one manual send to the target read at the press. `finished` runs after the send,
    // with the main window back.
    void queueManualSend(const QString& text, bool goAside,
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
    void publishDueLineNow();
    // The lines are cleared: a fired line that has not come due is not shown after that.
    void forgetDueLine() {
        dueLineTimer.stop();
        dueLinePublish = nullptr;
    }
    QTimer dueLineTimer;
    std::function<void()> dueLinePublish;
    // A clock line that did not go out: its row says so, the panels count it and say why.
    void markMissedLine(int row, const QString& rowText, const QString& text,
                        const QString& reason);
    // The show state's lines after `row` was sent or fired with `text`; returns the line's
    // serial.
    std::uint64_t publishLines(int row, const QString& text, lumicue::ShowState::Delivery delivery);
    // Closes the program's own open popup (menu, combo list) so no key lands in it.
    void closeOwnPopups();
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
    void runStopSteps();
    // Clock off and at 00:00.00, tempo 1, panel place kept, "モード" free again.
    void resetStoppedClock();
    void runEndOfListSteps();
    // The tempo label beside its buttons, from the clock's tempo (×1.00 once the clock stops:
    // the next run starts there).
    void showTempo();
    // While playback runs, arms the due timer for the moment the row at CueIndex comes due.
    void armDueTick();
    // How early a clock line starts its send: 先行送信's number, or the measured send with 自動.
    int sendLeadMs();
    // Keeps CueIndex on the same row while the cue list is edited during playback.
    void followListEdits();
    // The clock stops as a click on the clock panel stops it, whatever state it is in.
    void stopClock();
    // DisplayTop, DisplayLeft and DisplayWidth take the display panel's place and width.
    void keepDisplayPlace();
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
    void updateCommandButtons();

    // ---- display panel -----------------------------------------------------------------
    void Btn_OutClick();
    // Takes the main window out of sight, shows the display panel modally while the clock
    // goes on, then brings the main window back to its own place.
    void runDisplayDetour(bool setDisplayMode);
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
    QString titleFilter;
    QString InfoText1;
    QString InfoText2;
    int CountIndex = 1;
    int DisplayTop = 0;
    int DisplayLeft = 0;
    int DisplayWidth = 0;
    bool DisplayMode = false;
    // The folder of the script last read or saved: the save dialog starts there.
    QString lastFolder;
    // The encoding chosen last in "読込み", from the settings file until the dialog exists.
    int chosenEncoding = 0;
    // Newest first, at most 8; kept in the settings file with the show's set-up.
    QStringList recentFiles;
    void rememberRecentFile(const QString& path);
    // "案内1出力"/"案内2出力" usable only with a target and a guidance text to send.
    void updateGuidanceButtons(bool targetChosen);
    // A short note in the status line (the encoding a file was read in, what a conversion did).
    void showStatus(const QString& text);
    QString statusText() const;
    // [Overlay] of the settings file: Enabled, Port; the command line's port for this run.
    bool overlayEnabled = false;
    int overlayPort = lumicue::kDefaultOverlayPort;
    int overlayRunPort = 0;
    // "読込み"'s dialog, made at its first use (a file dialog is a good part of the start-up
    // otherwise) and kept for the run, so the folder and the encoding chosen last stay chosen.
    lumicue::OpenTextFileDialog& openDialog();
    lumicue::OpenTextFileDialog* OpenTextFileDialog1 = nullptr; // null until then

    // Out of the other windows' way while a dialog or a send needs the screen, and back on
    // top after: the window stays mapped and in its normal state on every window manager.
    void stepAside();
    void comeBack();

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
    void setUpOverlay();
    void setUpSetlist();

    std::unique_ptr<Ui::TFormMain> ui;
    lumicue::platform::Platform& plat;
    lumicue::AppDialogs& dlg;
    lumicue::CueListModel cueModel;
    std::unique_ptr<lumicue::Sender> lineSender;
    lumicue::ShowClock playClock;
    QMenu* PopupMenu1 = nullptr;
    lumicue::ListColumns* Columns = nullptr;       // a child of the list
    lumicue::WorkKeeper* workKeeper = nullptr;     // owned as a child
    lumicue::OverlayServer* overlay = nullptr;     // a child of this window
    lumicue::SetlistModel* setlistModel = nullptr; // a child of this window
    lumicue::SetlistPanel* setlistView = nullptr;
    lumicue::HandsFree* hands = nullptr; // a child of this window
    bool closed = false;
    // A one-touch send is under way: the send buttons wait for it.
    bool oneTouchUnderWay = false;
    lumicue::ShowCommands showCommands{*this};
};
