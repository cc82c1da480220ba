#pragma once
// Delivering one text: clipboard, raise the target, bring it to the front, Ctrl+V, then TAB and
// Enter as set. Keys only ever go to the chosen target: when it is not in front at the moment a
// key would go down, the sequence stops there.

#include "platform/platform.h"

#include <QString>
#include <functional>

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

struct InjectionHooks {
    // Lets pending events run (the pump points after the foreground switch, before TAB, before
    // Enter).
    std::function<void()> pump;
    // Read at their own steps, so a change made while the send runs still counts.
    std::function<bool()> tabChecked;
    std::function<bool()> enterChecked;
    // Brings the target to the front; platform.setForegroundWindowEx when not set.
    std::function<void(platform::WindowHandle)> setForeground;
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

// target 0 means no target chosen: the keys go to whichever window is in front.
InjectionResult injectText(platform::Platform& platform, platform::WindowHandle target,
                           const QString& text, const SendWaits& waits,
                           const InjectionHooks& hooks);

} // namespace lumicue
