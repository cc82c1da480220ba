#pragma once
// The remote control's switch and secret in the settings file: [Remote] Enabled=0|1, Token=.

#include <QString>

namespace lumicue {

class IniFile;

struct RemoteSettings {
    bool enabled = false;
    QString token; // empty until first switched on
};

RemoteSettings readRemoteSettings(const IniFile& ini);
// Leaves the file as it is while the remote control was never switched on.
void writeRemoteSettings(IniFile& ini, const RemoteSettings& settings);

// Switching on: a token that cannot be used (none yet, or one a header cannot carry) is
// replaced by a new random one. True when the token changed.
bool ensureRemoteToken(RemoteSettings& settings);

} // namespace lumicue
