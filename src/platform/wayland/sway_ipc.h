#pragma once
// sway's IPC (the i3 protocol: "i3-ipc", payload length and type in the host's byte order, then
// JSON) on the UNIX socket $SWAYSOCK names: the views of its tree, with the process id the
// foreign-toplevel protocol does not give.

#include "platform/wayland/window_owner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumicue::platform::wayland {

constexpr std::uint32_t kSwayGetTree = 4;

// One framed message.
std::string swayMessage(std::uint32_t type, std::string_view payload);

// The payload of the reply of this type at the start of the bytes, or nothing when they hold
// no whole reply of it.
std::optional<std::string> swayReplyPayload(std::string_view bytes, std::uint32_t type);

// Every view in a get_tree reply (tiled and floating, on every output); nothing when the text
// is not such a tree.
std::optional<std::vector<SwayView>> swayViews(std::string_view treeJson);

// Asks the socket and returns the reply's payload; nothing when it does not answer whole
// within the time (the whole exchange, not each step).
std::optional<std::string> swayRequest(const std::string& socketPath, std::uint32_t type,
                                       std::string_view payload, int timeoutMs);

} // namespace lumicue::platform::wayland
