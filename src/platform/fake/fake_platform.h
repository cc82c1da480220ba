#pragma once
// Test backend: records every call with a virtual timestamp; sleep advances virtual time.

#include "platform/platform.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumicue::platform {

struct FakeCall {
    std::int64_t atMs = 0;
    // "clipboard", "raise", "foreground", "key", "sleep", "watch", "stepAside", "comeBack",
    // "read" (a window pasted the clipboard's text), "userkey" (the user's own key, into the
    // window in front), "keyDropped" (a key of ours not made: the user broke its chord),
    // "focusField", "hold" (release: refused), "heldkey" (the user's key kept from every
    // window), "handBack" (release: dropped), "replayed" (a kept key made again, into the window)
    std::string kind;
    WindowHandle window = 0;
    std::u16string text;
    std::uint8_t virtualKey = 0;
    bool release = false;
    int milliseconds = 0;
    // A key or read that reached the window while its focus was on an element that takes no
    // text: a page's own paste listener read the clipboard, nothing landed, Enter sent nothing.
    bool outsideField = false;
};

class FakePlatform : public Platform {
public:
    std::vector<TopLevelWindow> enumerateWindows() override;
    bool windowExists(WindowHandle window) override;
    void raiseWindow(WindowHandle window) override;
    WindowHandle foregroundWindow() override;
    void setForegroundWindowEx(WindowHandle window) override;
    WindowIdentity windowIdentity(WindowHandle window) override;
    WindowDescription describeWindow(WindowHandle window) override;
    std::vector<WindowHandle> windowsByRecentUse() override { return recentUse; }
    void watchWindow(WindowHandle window) override;
    void stepAside(WindowHandle window) override;
    void comeBack(WindowHandle window) override;
    bool keyboardFreeFor(WindowHandle window) override;
    std::optional<std::u16string> setClipboardText(const std::u16string& text) override;
    bool clipboardTaken() override { return clipboardRead; }
    std::optional<std::uint64_t> clipboardReadCount() override;
    bool userKeyHeld() override { return !holding_ && (userKeyDown || userKeysDown_ > 0); }
    std::optional<std::int64_t> lastUserKeyMs() override { return lastUserKey_; }
    FocusedElement focusedElement(WindowHandle window) override;
    std::optional<std::u16string> fieldText(WindowHandle window) override;
    bool focusField(WindowHandle window) override;
    bool holdUserKeys() override;
    std::size_t handBackUserKeys(bool replay) override;
    void keyEvent(std::uint8_t virtualKey, bool release) override;
    void sleep(int milliseconds) override;
    std::int64_t monotonicMs() override;
    std::u16string userName() override;
    std::u16string programPath() override;
    VersionInfo versionInfo() override;

    // Test controls.
    void addWindow(WindowHandle handle, std::u16string title);
    void closeWindow(WindowHandle handle);
    void advance(std::int64_t milliseconds) { nowMs_ += milliseconds; }
    void clearCalls() { calls_.clear(); }
    // The user presses or releases a key of their own now, into the window in front. Like the
    // real backends, a press lets go of the keys we hold at once; while keys are held it is
    // kept instead.
    void userKey(bool release);
    // A press and its release between two looks of the sender.
    void userTap() {
        userKey(false);
        userKey(true);
    }
    // Records a call of the test's own kind among the others, at the present moment.
    void mark(std::string kind) { calls_.push_back({nowMs_, std::move(kind), 0, {}, 0, false, 0}); }
    const std::vector<FakeCall>& calls() const { return calls_; }
    std::vector<FakeCall> callsOfKind(const std::string& kind) const;

    std::vector<TopLevelWindow> windows;
    // The owner of each window; a window not named here has an empty identity.
    std::map<WindowHandle, WindowIdentity> identities;
    // Place, size and workspace of each window; a window not named here has an empty one.
    std::map<WindowHandle, WindowDescription> descriptions;
    // Most recently in front first; empty plays a system that cannot tell.
    std::vector<WindowHandle> recentUse;
    WindowHandle foreground = 0;
    // When false, setForegroundWindowEx leaves the foreground unchanged (the system refused).
    bool foregroundSwitchAllowed = true;
    // Set while another window holds the keyboard (a menu is open, a grab).
    bool keyboardHeldElsewhere = false;
    // When set, setClipboardText fails with this reason.
    std::optional<std::u16string> clipboardError;
    std::u16string clipboard;
    // False plays a target that has not read its paste yet: a paste chord pressed meanwhile
    // is read the moment this turns true.
    bool clipboardRead = true;
    // Reads of the clipboard's text since it was set; a paste chord adds one (see above).
    std::uint64_t clipboardReads = 0;
    // False plays a system that cannot tell whether the clipboard was read.
    bool readCountKnown = true;
    // Where the focus is inside each window; a window not named here exposes nothing
    // (FocusKind::Unknown), which pastes like a text field. TAB from the field goes to the
    // page's send button; Enter there posts the field and gives the field the focus again.
    std::map<WindowHandle, FocusKind> focus;
    // Windows whose field's text can be read: it is what the pastes and Enters made of it.
    std::map<WindowHandle, bool> fieldReadable;
    // What each window's field holds; pastes into the field add to it, Enter there empties it.
    std::map<WindowHandle, std::u16string> field;
    // Windows whose page reads the clipboard in its own paste listener and keeps the text out
    // of the field: the read is counted, nothing lands.
    std::map<WindowHandle, bool> pasteSwallowed;
    // When false, focusField finds nothing to give the focus back to.
    bool focusFieldWorks = true;
    // The user holds a key down.
    bool userKeyDown = false;
    // The system lets the user's keys be held during a send.
    bool keysCanBeHeld = false;
    bool holdingKeys() const { return holding_; }
    std::u16string user = u"tester";
    std::u16string path = u"/opt/lumicue/lumicue";
    VersionInfo version{u"Lumicue", u"2.0.35.0", u"Copyright (C) 2026 The Lumicue developers"};
    // Runs inside sleep() after time has advanced, so tests can act "during" a wait.
    std::function<void(std::int64_t nowMs)> onSleep;

    // Global keys: what each grab answers (Grabbed unless named here), the grabs held now, and
    // a press of one of them as the system would report it.
    HotkeyGrab grabHotkey(int id, const HotkeyChord& chord) override;
    void releaseHotkey(int id) override { hotkeys.erase(id); }
    void setHotkeyHandler(std::function<void(int)> handler) override {
        hotkeyHandler = std::move(handler);
    }
    void pressHotkey(const HotkeyChord& chord);
    std::map<std::uint32_t, HotkeyGrab> hotkeyAnswers; // by Qt key
    std::map<int, HotkeyChord> hotkeys;
    std::function<void(int)> hotkeyHandler;

private:
    std::int64_t nowMs_ = 1'000'000;
    bool inField(WindowHandle window) const;
    // Paste chords pressed into the front window that have not read the clipboard yet, and
    // whether each went outside the window's field.
    std::vector<std::pair<WindowHandle, bool>> pastesOwed_;
    // Windows a text field was found in by focusedElement.
    std::map<WindowHandle, bool> fieldKnown_;
    bool controlDown_ = false;
    // Our keys down now; those the user's key let go of; presses not made since.
    std::set<std::uint8_t> ownDown_, letGo_, droppedPresses_;
    int userKeysDown_ = 0;
    std::optional<std::int64_t> lastUserKey_;
    bool holding_ = false;
    std::vector<bool> held_; // kept key events, true for a release
    std::optional<std::int64_t> lastHeld_;
    std::vector<FakeCall> calls_;
};

} // namespace lumicue::platform
