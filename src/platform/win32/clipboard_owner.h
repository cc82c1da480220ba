#pragma once
// Our text on the Windows clipboard, promised rather than placed (delayed rendering): the
// system asks our window for it (WM_RENDERFORMAT) the moment a program reads it, so a paste
// that was read can be told from one that was not. The window lives on a thread of its own,
// so a read is answered at once whatever the program's main thread is doing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumicue::platform::win32 {

class ClipboardOwner {
public:
    ClipboardOwner();
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Replaces the clipboard with the text; an error text (the system's reason) on failure.
    std::optional<std::u16string> setText(const std::u16string& text);

    // How often the text last set was read. The system asks only for the first read, so once
    // the text was read before the first question after it was set (a clipboard manager took
    // it at once), a later read cannot be seen: nothing then, for that text.
    std::optional<std::uint64_t> readCount();
    // Read at least once, or replaced by another program.
    bool taken();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace lumicue::platform::win32
