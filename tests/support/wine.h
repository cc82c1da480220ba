#pragma once
// Whether a Windows build of the tests runs under Wine, whose conversions differ from
// Windows' in a few known places; those tests report themselves skipped there.

#ifdef _WIN32
#include "platform/win32/win32_api.h"
#endif

namespace lumicue::testing {

inline bool runningUnderWine() {
#ifdef _WIN32
    // Wine's ntdll exports its version; Windows' never does.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

} // namespace lumicue::testing
