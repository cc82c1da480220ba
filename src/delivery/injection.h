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
// kFocusRecoveryMs at one check point, before giving up.
inline constexpr int kFocusRetryMs = 100;
inline constexpr int kFocusRecoveryMs = 1000;

// A target reads its paste when it gets round to the Ctrl+V, which a busy one does after the
// send has ended. The next text waits until the paste was read, for at most this long; a
// text put on the clipboard before would be refused to the late reader, or pasted in its
// place, and the line would be lost.
inline constexpr int kPasteReadWaitMs = 2000;
inline constexpr int kPasteReadRetryMs = 20;

struct InjectionHooks {
    // Read at their own steps, so a change made while the send runs still counts.
    std::function<bool()> tabChecked;
    std::function<bool()> enterChecked;
    // Brings the target to the front; platform.setForegroundWindowEx when not set.
    std::function<void(platform::WindowHandle)> setForeground;
    // Closes the program's own open popup (menu, combo list), which would take the keys.
    std::function<void()> closeOwnPopups;
};

enum class InjectionOutcome {
    Delivered,
    ClipboardFailed,  // no key was sent
    TargetNotInFront, // the keys pressed so far were released; nothing more was sent
};

struct InjectionResult {
    InjectionOutcome outcome = InjectionOutcome::Delivered;
    // Why the text was not delivered, in the words shown to the user; empty when delivered.
    QString reason;
    bool delivered() const { return outcome == InjectionOutcome::Delivered; }
};

// What the next step of a send does; the check points are where a key is about to go down.
enum class InjectionPhase {
    Start,       // clipboard, raise, foreground
    BeforeCtrl,  // check, Ctrl down
    BeforeV,     // check, V down
    VUp,         // V up
    CtrlUp,      // Ctrl up, then TAB or Enter as set
    BeforeTab,   // check, TAB down
    TabUp,       // TAB up, then Enter as set
    BeforeEnter, // check, Enter down
    EnterUp,     // Enter up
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
    platform::WindowHandle target() const { return target_; }

private:
    enum class Ready { Yes, Retry, GiveUp };
    Ready readyForKey();
    std::optional<int> finish(InjectionOutcome outcome, QString reason = {});
    std::optional<int> notInFront();
    void bringToFront();
    void press(std::uint8_t key);
    void release(std::uint8_t key);
    // After Ctrl up (TAB as set) and after TAB up (Enter as set).
    std::optional<int> afterChord();
    // Presses key and moves to next once the target is ready for it; else retries or gives up.
    std::optional<int> pressWhenReady(std::uint8_t key, InjectionPhase next, int hold);
    std::optional<int> afterTab();

    platform::Platform& plat;
    const platform::WindowHandle target_;
    const QString text_;
    const SendWaits waits_;
    const InjectionHooks hooks_;
    InjectionPhase phase_ = InjectionPhase::Start;
    InjectionResult result_;
    bool pasted_ = false;
    // The moment a check point first found the target not ready; cleared when a key went down.
    std::optional<std::int64_t> notReadySince_;
};

// Runs a whole send with the platform's sleep between the steps (no event loop).
InjectionResult injectText(platform::Platform& platform, platform::WindowHandle target,
                           const QString& text, const SendWaits& waits,
                           const InjectionHooks& hooks);

} // namespace lumicue
