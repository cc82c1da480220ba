/*
 * Keeps the [Remote] Enabled switch and Token in the settings file, and makes a new token when the
 * stored one cannot be used.
 */
#include "control/remote_settings.h"

#include "control/remote_token.h"
#include "settings/ini_file.h"

namespace lumicue {

namespace {

const QString kSection = QStringLiteral("Remote");
const QString kEnabled = QStringLiteral("Enabled");
const QString kToken = QStringLiteral("Token");

} // namespace

RemoteSettings readRemoteSettings(const IniFile& ini) {
    RemoteSettings settings;
    settings.enabled = ini.readBool(kSection, kEnabled, false);
    settings.token = ini.readString(kSection, kToken, QString());
    return settings;
}

void writeRemoteSettings(IniFile& ini, const RemoteSettings& settings) {
    // Once either key is written, both are rewritten on every save, so switching off is kept.
    const bool present = !ini.readString(kSection, kEnabled, QString()).isEmpty() ||
                         !ini.readString(kSection, kToken, QString()).isEmpty();
    if (!present && !settings.enabled && settings.token.isEmpty())
        return;
    ini.writeBool(kSection, kEnabled, settings.enabled);
    ini.writeString(kSection, kToken, settings.token);
}

bool ensureRemoteToken(RemoteSettings& settings) {
    // A usable token stays as it is, so switching off and on again keeps the secret a client
    // already holds.
    if (isUsableRemoteToken(settings.token))
        return false;
    settings.token = makeRemoteToken();
    return true;
}

} // namespace lumicue
