#include "platform/backend_choice.h"

#include <algorithm>
#include <cctype>

namespace lumicue::platform {

std::optional<BackendKind> parseBackendName(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "auto")
        return BackendKind::Auto;
    if (lower == "x11")
        return BackendKind::X11;
    if (lower == "wayland")
        return BackendKind::Wayland;
    return std::nullopt;
}

bool shouldTryWayland(BackendKind requested, bool waylandSession) {
    switch (requested) {
    case BackendKind::X11:
        return false;
    case BackendKind::Wayland:
        return true;
    case BackendKind::Auto:
        return waylandSession;
    }
    return false;
}

std::u16string backendNotice(BackendKind requested, WaylandOutcome outcome) {
    switch (outcome) {
    case WaylandOutcome::NotTried:
    case WaylandOutcome::Ready:
        return {};
    case WaylandOutcome::NoRoute:
        // GNOME (mutter) lets no other program list or activate its windows.
        return u"このデスクトップ（GNOME など）では、Wayland のウィンドウを送信先に選ぶことが"
               u"できません。XWayland で動くウィンドウには X11 バックエンドで送信できます"
               u"（いま X11 を使っています）。";
    case WaylandOutcome::NoCompositor:
        if (requested == BackendKind::Wayland)
            return u"Wayland のコンポジタに接続できません。X11 バックエンドを使います。";
        return {};
    }
    return {};
}

} // namespace lumicue::platform
