#pragma once
// What a target's comment box makes of the keys and clipboard reads it received on the fake
// platform: a paste lands when the window reads it, with the text the clipboard holds then;
// Enter sends the box as one comment. A "clearbox" mark plays the performer emptying the box.

#include "platform/fake/fake_platform.h"

#include <QString>
#include <string>
#include <vector>

namespace lumicue::testing {

struct TargetBox {
    std::vector<QString> comments;
    QString box;
    std::vector<std::string> stray; // key presses that reached any other window
};

inline TargetBox replay(const platform::FakePlatform& fake, platform::WindowHandle target) {
    TargetBox t;
    for (const auto& call : fake.calls()) {
        // A paste lands when the window reads it, with the text the clipboard holds then.
        if (call.kind == "read") {
            // A page's own paste listener read it with the focus elsewhere: nothing landed.
            if (call.outsideField)
                continue;
            if (call.window == target)
                t.box += QString::fromStdU16String(call.text);
            else
                t.stray.push_back("paste into " + std::to_string(call.window));
        }
        if (call.kind == "clearbox")
            t.box.clear();
        if (call.kind != "key")
            continue;
        if (call.release)
            continue;
        if (call.window != target) {
            t.stray.push_back(std::to_string(call.virtualKey) + " into " +
                              std::to_string(call.window));
            continue;
        }
        // Enter outside the field posts nothing; the box keeps what it holds.
        if (call.virtualKey == platform::vk::Return && !call.outsideField) {
            t.comments.push_back(t.box);
            t.box.clear();
        }
    }
    return t;
}

} // namespace lumicue::testing
