#pragma once
// The one sender: every send (clock line, one-touch, counter, guidance, phrase, copy) is a job with
// its own text, target and waits, handled one at a time in press order. Each step of a send runs
// from a timer on the event loop, so the window stays alive between the steps and no command
// ever runs inside a send. The sender also owns the delivery state (the target and its identity,
// the output switch, the missed lines), which it keeps in the show state the panels observe.
//
// A line is delivered only when the target read its paste after the chord and TAB and Enter
// followed. A paste the target did not read, or a pasted line that could not be finished, leaves
// text behind in the target: output stops there with an alarm, and no later line is pasted into
// that box until the performer switches output on again.

#include "delivery/injection.h"
#include "delivery/send_lead.h"
#include "platform/platform.h"
#include "show/show_state.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace lumicue {

struct SendJob {
    QString text;
    platform::WindowHandle target = 0; // read at the press
    // The target's owner when it was chosen: a window given its handle since is not the target.
    platform::WindowIdentity identity;
    SendWaits waits = kSendTextWaits;
    bool fromClock = false;
    // Only puts the text on the clipboard ("コピー"): no target, no keys.
    bool clipboardOnly = false;
    // Runs just before the first step (the main window steps aside for a manual send).
    std::function<void()> starting;
    // Runs once the send has ended, delivered or not.
    std::function<void(const InjectionResult&)> finished;
};

class Sender {
public:
    Sender(platform::Platform& platform, ShowState& show);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // ---- delivery state ---------------------------------------------------------------------
    platform::WindowHandle target() const { return target_; }
    const platform::WindowIdentity& targetIdentity() const { return identity_; }
    ShowState& show() { return show_; }
    // A chosen target switches output on; 0 drops the target and switches output off.
    void setTarget(platform::WindowHandle window, platform::WindowIdentity identity = {});
    void dropTarget() { setTarget(0); }
    // The target was closed or its handle went to another program: lines due now are missed
    // until the performer chooses again.
    void targetLost();
    bool outputOn() const { return show_.outputOn(); }
    // The performer's switch. Off drops the clock lines that have not pressed a key yet; on
    // lets lines into a target that was left with text in its box again.
    void setOutputOn(bool on);
    // Output was stopped because text was left behind in the target.
    bool stopped() const { return leftBehind_; }
    // Clock lines that did not go out since the performer last acknowledged them.
    int missedLines() const { return show_.missedLines(); }
    void noteMissedLine(const QString& alarm = {}) { show_.addMissedLine(alarm); }
    void acknowledgeMissedLines() { show_.acknowledgeMissed(); }
    // The clock was stopped by the performer: its lines that have not pressed a key are dropped.
    void dropClockLines();

    // How long a clock line takes from its start to its last key into the target, from the
    // recent delivered ones ("自動" of 先行送信).
    int sendLeadEstimateMs(bool tab, bool enter) const {
        return lead_.estimateMs(target_, tab, enter);
    }

    // ---- sends ------------------------------------------------------------------------------
    // Shared by every send: the TAB and Enter boxes, the foreground switch, closing popups.
    void setHooks(InjectionHooks hooks) { hooks_ = std::move(hooks); }
    void enqueue(SendJob job);
    // A send is under way or waiting.
    bool busy() const { return current_.has_value() || !queue_.empty(); }
    // The clipboard may not be written now: a send has yet to paste its text, or the target
    // has yet to read the last paste.
    bool clipboardInUse() const;
    // Jobs waiting behind the current one.
    std::size_t waiting() const { return queue_.size(); }
    // What the next step of the current send does; Start when the next job has not begun yet,
    // Done when idle.
    InjectionPhase phase() const;

    // By default each step runs from a precise single-shot timer. With manual stepping nothing
    // is armed: a test moves virtual time to nextStepAt() and calls runNextStep().
    void setManualStepping(bool manual);
    std::optional<std::int64_t> nextStepAt() const { return nextStepAt_; }
    void runNextStep();

private:
    void arm(int waitMs);
    void runStep();
    // The job at the head of the queue, or an answer without any step for it.
    bool startNextJob();
    void finishCurrent(InjectionResult result);
    // A clock line takes the front from another window: it goes back there at the end.
    bool givesFrontBack(const SendJob& job) const;
    void giveFrontBack(const SendJob& job);
    // The user's keys held during the last send go to the window they were typed into once it
    // has the keyboard again. False while it does not yet.
    bool handBackKeys();
    // The status line's words on whether this target's comment box is checked.
    void noteDeliveryCheck(platform::FocusKind seen);

    platform::Platform& plat;
    ShowState& show_;
    platform::WindowHandle target_ = 0;
    platform::WindowIdentity identity_;
    bool leftBehind_ = false;
    // The window in front when the current send began: the performer may be typing there.
    platform::WindowHandle frontBefore_ = 0;

    InjectionHooks hooks_;
    std::deque<SendJob> queue_;
    std::optional<SendJob> current_;
    std::optional<InjectionSequence> sequence_;
    std::optional<std::int64_t> nextStepAt_;
    // The last send gave up on a target whose focus was off its text field, since then: the
    // next line waits no longer for it. When that send ended.
    std::optional<std::int64_t> noFieldSince_;
    std::int64_t noFieldEndedAt_ = 0;
    // When the last send's paste went out, while the target has not read it yet.
    std::optional<std::int64_t> pasteUnreadSince_;
    // The window the keys held during the last send go back to, and since when.
    std::optional<platform::WindowHandle> handBackTo_;
    std::int64_t handBackSince_ = 0;
    bool manual_ = false;
    SendLeadMeter lead_;
    QTimer timer_;
};

} // namespace lumicue
