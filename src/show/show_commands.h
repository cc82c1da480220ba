#pragma once
// Every action a performer can take on the show, as one surface: the buttons of the main window
// and of the display panel, and every later way in, call it and nothing else, so each way
// behaves alike. Each command has its rule (may it run now, and if not why) beside it.

#include "control/repeat_guard.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumicue {

enum class Command {
    OneTouch,     // ワンタッチ: the selected row goes out, the selection moves on
    Copy,         // コピー: the selected row onto the clipboard
    Clock,        // the clock panel: start counting, or stop
    Start,        // 開始: playback from the selected row
    Slower,       // 遅らせる
    Faster,       // 早める
    TempoDown,    // テンポダウン
    TempoUp,      // テンポアップ
    Output,       // the output panel: output on or off
    OutputOn,     //
    OutputOff,    //
    Acknowledge,  // the performer has seen the missed lines
    NextSong,     // the setlist's next song
    PreviousSong, //
    Restart,      // 最初から: a new song, the list cleared
};

// The names the ways in from outside use ("one-touch", "tempo-up", ...); nothing for another
// name. Case matters: a name is a word of an interface, not free text.
std::optional<Command> commandFromName(QStringView name);
QString commandName(Command c);
// Every command, in declaration order (for tables and help texts).
const std::vector<Command>& allCommands();

struct CommandAnswer {
    bool done = false;
    QString reason; // Japanese, for the performer: why it was refused or did not happen
};

// What the rules read about the show.
struct ShowFacts {
    bool targetChosen = false;
    // A one-touch send is under way: the send buttons wait for it.
    bool oneTouchUnderWay = false;
};

// May `c` run now? The rule of each command is the enabled state of its button.
CommandAnswer commandRule(Command c, const ShowFacts& facts, bool hasSongSwitcher);

// What carries the commands out: the main window for now.
class ShowHands {
public:
    virtual ~ShowHands() = default;
    virtual ShowFacts showFacts() const = 0;
    // Carries out a command its rule allows; answers whether it happened.
    virtual CommandAnswer carryOut(Command c) = 0;
    // The display panel's way: the clock takes the request at its next tick, and a press
    // repeated before then asks once. Commands without such a request are carried out.
    virtual CommandAnswer request(Command c) { return carryOut(c); }
};

class ShowCommands : public QObject {
    Q_OBJECT
public:
    explicit ShowCommands(ShowHands& hands, QObject* parent = nullptr);

    // The rule: may it run now, and if not why.
    CommandAnswer allowed(Command c) const;
    // Checks the rule and carries the command out (sends go through the one sender's queue).
    CommandAnswer run(Command c);
    // As run(), as a request the clock takes at its next tick (the display panel's buttons).
    CommandAnswer request(Command c);
    // The setlist plugs in here; until set, NextSong/PreviousSong answer that there is no
    // setlist. step is +1 for the next song, -1 for the previous one.
    void setSongSwitcher(std::function<CommandAnswer(int step)> switcher);

    // A press from outside the window (a global key, lumicue --action, the remote control):
    // as run(), but the same command again within the repeat guard is one press, and a
    // one-touch while a line is still going out waits and goes out right after it (a pedal
    // pressed twice is two lines).
    CommandAnswer press(Command c);
    // now: the platform's monotonic clock in ms. 0 ms switches the guard off.
    void setRepeatGuard(int windowMs, std::function<std::int64_t()> now);
    int pressesIgnored() const { return guard_.ignored(); }
    // One-touch presses waiting for the line before them.
    int pressesWaiting() const { return waitingOneTouches_; }

signals:
    // After a command was carried out.
    void commandRun(lumicue::Command c);
    // A press the repeat guard merged into the one before; total: since the start.
    void pressIgnored(lumicue::Command c, int total);

private:
    CommandAnswer carry(Command c, bool asRequest);

    void runWaitingOneTouch();

    ShowHands& hands_;
    std::function<CommandAnswer(int)> switcher_;
    RepeatGuard guard_;
    std::function<std::int64_t()> now_;
    int waitingOneTouches_ = 0;
    QTimer waitingTimer_;
};

} // namespace lumicue
