#pragma once
// The one sender: every send (clock line, one-touch, counter, guidance, phrase, copy) is a job with
// its own text, target and waits, handled one at a time in press order. Each step of a send runs
// from a timer on the event loop, so the window stays alive between the steps and no command
// ever runs inside a send. The sender also owns the delivery state: the target and its
// identity, the output switch and the count of missed clock lines.

#include "delivery/injection.h"
#include "platform/platform.h"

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
    explicit Sender(platform::Platform& platform);
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // ---- delivery state ---------------------------------------------------------------------
    platform::WindowHandle target() const { return target_; }
    const platform::WindowIdentity& targetIdentity() const { return identity_; }
    // A chosen target switches output on; 0 drops the target and switches output off.
    void setTarget(platform::WindowHandle window, platform::WindowIdentity identity = {});
    void dropTarget() { setTarget(0); }
    bool outputOn() const { return outputOn_; }
    // Output can be on only while a target is chosen.
    void setOutputOn(bool on) { outputOn_ = on && target_ != 0; }
    // Clock lines that did not go out since the performer last acknowledged them.
    int missedLines() const { return missedLines_; }
    void noteMissedLine() { ++missedLines_; }
    void acknowledgeMissedLines() { missedLines_ = 0; }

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
    void finishCurrent(InjectionResult result);

    platform::Platform& plat;
    platform::WindowHandle target_ = 0;
    platform::WindowIdentity identity_;
    bool outputOn_ = false;
    int missedLines_ = 0;

    InjectionHooks hooks_;
    std::deque<SendJob> queue_;
    std::optional<SendJob> current_;
    std::optional<InjectionSequence> sequence_;
    std::optional<std::int64_t> nextStepAt_;
    // When the last send's paste went out, while the target has not read it yet.
    std::optional<std::int64_t> pasteUnreadSince_;
    bool manual_ = false;
    QTimer timer_;
};

} // namespace lumicue
