#pragma once
// Delivering one text: clipboard, raise the target, bring it to the front, Ctrl+V, then TAB and
// Enter as set. Keys only ever go to the chosen target: each key goes down only while the target
// is in front and nothing else holds the keyboard. When the target lost the front, it is raised
// again and the pending keys follow; after a second of trying the send gives up.
//
// The sequence is a pure state machine: each step does its platform calls and says how long to
// wait before the next one. The sender runs the steps from timers on the event loop; injectText
// runs them with the platform's sleep for callers without one.

#include "platform/platform.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumicue {

// Waits of one send, in milliseconds.
struct SendWaits {
    int afterForeground; // after the foreground switch, before Ctrl goes down
    int chordStep;       // between the four events of the Ctrl+V chord
    int beforeTab;
    int tabHold;
    int beforeEnter;
    int enterHold;
};

// Manual sends.
inline constexpr SendWaits kSendTextWaits{500, 100, 200, 100, 200, 100};
// Sends of the playback clock.
inline constexpr SendWaits kSendTextTimeWaits{200, 100, 200, 100, 100, 100};

// While the target is not ready for a key: raise it again every kFocusRetryMs, for at most
// kFocusRecoveryMs at one check point before the paste, before giving up. Once the text is
// pasted the line must be finished, or it would be glued to the next one: the keys after it
// wait up to kPastedRecoveryMs.
inline constexpr int kFocusRetryMs = 100;
inline constexpr int kFocusRecoveryMs = 1000;
inline constexpr int kPastedRecoveryMs = 10000;

// A key the user holds would combine with ours (Alt+Ctrl+V pastes nothing), and one being typed
// would land in the target. The front is taken and keys go down only after the keyboard has been
// still this long: longer than the pause between two words of someone typing a reply (0.2-0.6 s
// measured; letters come 80-200 ms apart). A line waits at most kKeysHeldWaitMs before its paste.
inline constexpr int kKeyboardStillMs = 800;
inline constexpr int kKeysHeldWaitMs = 5000;
inline constexpr int kKeyPollMs = 20;
// Where the system lets the user's keys be held while the target is in front: once the send has
// ended they are handed back as soon as the window they were typed into has the keyboard again,
// at most kHandBackWaitMs after the end; else they are dropped, never sent anywhere else.
inline constexpr int kHandBackWaitMs = 1000;
inline constexpr int kHandBackPollMs = 20;

// A target reads its paste when it gets round to the Ctrl+V; a busy page does so late. The line
// is delivered only when that read came after the chord, so TAB and Enter wait for it, at most
// kPasteReadTimeoutMs: a page frozen for three seconds (seen) still gets its own line, and the
// lines behind wait no longer than a couple of rows. A paste not read by then is still owed: the
// clipboard keeps its text, so the page never pastes another line in its place.
inline constexpr int kPasteReadTimeoutMs = 5000;
inline constexpr int kPasteReadRetryMs = 20;
// Where the system cannot count the reads: the next text waits this long for the last paste.
inline constexpr int kPasteReadWaitMs = 2000;

// Where the target tells where its keyboard focus is: the chord goes down only while the focus
// is in a text field. A line waits for the focus to come back at most kNoFieldWaitMs (the
// performer clicked into the page to scroll and clicks the box again); nothing was pasted, so a
// line given up on leaves nothing behind.
inline constexpr int kNoFieldWaitMs = 3000;
// Where the field's text can be read: the pasted line must show in it (within
// kPasteReadTimeoutMs) and be gone from it within kFieldSentMs of Enter.
inline constexpr int kFieldSentMs = 2000;
inline constexpr int kFieldPollMs = 20;

struct InjectionHooks {
    // Read at their own steps, so a change made while the send runs still counts.
    std::function<bool()> tabChecked;
    std::function<bool()> enterChecked;
    // Brings the target to the front; platform.setForegroundWindowEx when not set.
    std::function<void(platform::WindowHandle)> setForeground;
    // Closes the program's own open popup (menu, combo list), which would take the keys.
    std::function<void()> closeOwnPopups;
    // A key held in the program's own windows (where the system cannot tell of other keys).
    std::function<bool()> userKeyHeld;
    // When a key was last pressed or released in the program's own windows (monotonicMs).
    std::function<std::optional<std::int64_t>()> lastUserKeyMs;
};

enum class InjectionOutcome {
    Delivered,
    ClipboardFailed,  // no key was sent
    TargetNotInFront, // nothing was pasted; the keys pressed so far were released
    KeysHeld,         // the user's keys never let go: nothing was pasted
    PasteNotRead,     // the chord went down but the target did not read the paste: it is owed
    Unfinished,       // pasted and read, but TAB or Enter could not follow: the text waits in
                      // the target's box
    Dropped,          // given up before its first key, as the performer asked
    NoTextField,      // the target's focus stayed off any text field: nothing was pasted
};

struct InjectionResult {
    InjectionOutcome outcome = InjectionOutcome::Delivered;
    // Why the text was not delivered, in the words shown to the user; empty when delivered.
    QString reason;
    bool delivered() const { return outcome == InjectionOutcome::Delivered; }
    // The target may hold or still take the pasted text: no other line may be pasted into it
    // until the performer has seen to it.
    bool leftTextBehind() const {
        return outcome == InjectionOutcome::PasteNotRead || outcome == InjectionOutcome::Unfinished;
    }
};

// What the next step of a send does; the check points are where a key is about to go down.
enum class InjectionPhase {
    Start,       // clipboard, raise, foreground
    BeforeCtrl,  // check, Ctrl down
    BeforeV,     // check, V down
    VUp,         // V up
    CtrlUp,      // Ctrl up
    AwaitRead,   // the target has yet to read the paste; then TAB or Enter as set
    BeforeTab,   // check, TAB down
    TabUp,       // TAB up, then Enter as set
    BeforeEnter, // check, Enter down
    EnterUp,     // Enter up
    AwaitSent,   // the field has yet to let go of the line Enter sent
    Done,
};

class InjectionSequence {
public:
    // target 0 means no target chosen: the keys go to whichever window is in front.
    InjectionSequence(platform::Platform& platform, platform::WindowHandle target, QString text,
                      const SendWaits& waits, InjectionHooks hooks);

    // Runs the next step. Returns the wait in ms before the following one, or nothing when the
    // send has ended (see result()).
    std::optional<int> step();

    InjectionPhase phase() const { return phase_; }
    bool done() const { return phase_ == InjectionPhase::Done; }
    const InjectionResult& result() const { return result_; }
    // The paste key went down: the target reads the clipboard when it takes that key.
    bool pasted() const { return pasted_; }
    // A key of this send has gone down.
    bool keysSent() const { return keysSent_; }
    // From the first step to the moment the last key of the send went down (Enter, else TAB,
    // else V); nothing before that key.
    std::optional<int> lastKeyAfterMs() const {
        if (!startedAt_ || !lastKeyAt_)
            return std::nullopt;
        return static_cast<int>(*lastKeyAt_ - *startedAt_);
    }
    // Lets go of the keys this send holds down now (the program is ending mid-send).
    void releaseHeldKeys();
    bool tabSent() const { return tabSent_; }
    bool enterSent() const { return enterSent_; }
    // What the send waits for now, in the performer's words; empty when it is not held up.
    QString waitingFor() const;
    platform::WindowHandle target() const { return target_; }
    // The window the user was in before the send: given the front back while the user's keys
    // come in, so they do not land in the target.
    void setReturnWindow(platform::WindowHandle window) { returnTo_ = window; }
    // The user's keys are held from the moment the front is taken (where the system can): the
    // front goes back to them when the send ends, and the keys with it.
    void setHoldKeys(bool hold) { holdWanted_ = hold; }
    // The user's keys are held now; whoever ends the send hands them back.
    bool holdingKeys() const { return holding_; }
    // A key waits for the target's focus to come back into its text field.
    bool heldForField() const;
    // What the target last told of its focus; Unknown before the first check point.
    platform::FocusKind focusSeen() const { return focusSeen_; }
    // Since when the focus has been off any text field; nothing while it is in one. A send
    // that follows one given up on carries the moment on, so a run of lines waits once.
    std::optional<std::int64_t> noFieldSince() const { return noFieldSince_; }
    void continueNoField(std::int64_t since) { noFieldSince_ = since; }

private:
    enum class Field { Go, Hold, GiveUp };
    // Before Ctrl and before V: the focus must not be known to be off a text field.
    Field checkField();
    std::optional<int> holdForField(Field field);
    // The field holds one more copy of the line than before the paste.
    bool lineInField(const std::u16string& now) const;
    std::optional<int> awaitSent();
    enum class Ready { Yes, Retry, GiveUp };
    Ready readyForKey();
    // The user's keys are up and have been still for a moment.
    bool keyboardStill();
    std::optional<int> awaitRead();
    std::optional<int> finish(InjectionOutcome outcome, QString reason = {});
    std::optional<int> notInFront();
    void bringToFront();
    void press(std::uint8_t key);
    void release(std::uint8_t key);
    // After Ctrl up (TAB as set) and after TAB up (Enter as set).
    std::optional<int> afterChord();
    // Presses key and moves to next once the target is ready for it; else retries or gives up.
    // inField: the focus must not be known to be off the text field the line was pasted into;
    // else only not on an element that is neither field nor button.
    std::optional<int> pressWhenReady(std::uint8_t key, InjectionPhase next, int hold,
                                      bool inField = false);
    std::optional<int> afterTab();

    platform::Platform& plat;
    const platform::WindowHandle target_;
    const QString text_;
    const SendWaits waits_;
    const InjectionHooks hooks_;
    platform::WindowHandle returnTo_ = 0;
    bool holdWanted_ = false;
    bool holding_ = false;
    InjectionPhase phase_ = InjectionPhase::Start;
    InjectionResult result_;
    bool pasted_ = false;
    bool keysSent_ = false;
    std::vector<std::uint8_t> held_; // our keys down now, in press order
    bool tabSent_ = false;
    bool enterSent_ = false;
    std::optional<std::int64_t> startedAt_;
    std::optional<std::int64_t> lastKeyAt_;
    // The moment a check point first found the target not ready; cleared when a key went down.
    std::optional<std::int64_t> notReadySince_;
    // Why it was not ready then: the user's keys (true) or the front.
    bool heldByKeys_ = false;
    // Last moment a user's key was seen down.
    std::optional<std::int64_t> keySeenAt_;
    std::optional<std::int64_t> startWaitSince_;
    // Reads of the clipboard just before the paste key; nothing where they are not counted.
    std::optional<std::uint64_t> readsBeforePaste_;
    std::int64_t pastedAt_ = 0;
    platform::FocusKind focusSeen_ = platform::FocusKind::Unknown;
    std::optional<std::int64_t> noFieldSince_;
    bool refocusTried_ = false;
    // The field's text at the check before the paste, where it can be read.
    std::optional<std::u16string> fieldBefore_;
    std::int64_t enterAt_ = 0;
    bool tabPressed_ = false;
    std::optional<std::int64_t> pastedNoFieldSince_;
};

// Runs a whole send with the platform's sleep between the steps (no event loop).
InjectionResult injectText(platform::Platform& platform, platform::WindowHandle target,
                           const QString& text, const SendWaits& waits,
                           const InjectionHooks& hooks);

} // namespace lumicue
