// The remote control's secret and its place in the settings file.
#include "control/remote_settings.h"
#include "control/remote_token.h"
#include "settings/ini_file.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

TEST(RemoteToken, MadeTokensAreLongDistinctAndUsable) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = makeRemoteToken();
        EXPECT_EQ(token.size(), 43) << token.toStdString();
        EXPECT_TRUE(isUsableRemoteToken(token)) << token.toStdString();
        for (QChar c : token)
            EXPECT_TRUE(c.isLetterOrNumber() || c == u'-' || c == u'_') << token.toStdString();
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(RemoteToken, UsableTokens) {
    const std::pair<const char*, bool> cases[] = {
        {"abcdefghijklmnop", true},
        {"abcdefghijklmno", false}, // 15: too short to be a secret
        {"", false},
        {"abcdefgh ijklmnopq", false},
        {"abcdefghijklmnop\t", false},
        {"abcdefghijklmnopé", false},
        {"!#$%&'*+-.^_`|~0123456789", true},
    };
    for (const auto& [token, usable] : cases)
        EXPECT_EQ(isUsableRemoteToken(QString::fromUtf8(token)), usable) << token;
    EXPECT_TRUE(isUsableRemoteToken(QString(256, u'a')));
    EXPECT_FALSE(isUsableRemoteToken(QString(257, u'a')));
}

TEST(RemoteToken, SameSecret) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"secret-token-123", "secret-token-123", true},
        {"secret-token-123", "secret-token-124", false},
        {"Secret-token-123", "secret-token-123", false},
        {"secret-token-12", "secret-token-123", false},
        {"secret-token-1234", "secret-token-123", false},
        {"secret-token-123secret-token-123", "secret-token-123", false}, // b repeated
        {"", "secret-token-123", false},
        {"secret-token-123", "", false},
        {"", "", true},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(sameSecret(QByteArrayView(a), QByteArrayView(b)), same) << a << " / " << b;
}

TEST(RemoteToken, BearerHeader) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bearer abc", "abc"},  {"bearer abc", "abc"},       {"BEARER   abc  ", "abc"},
        {"Bearer", nullptr},    {"Bearer ", nullptr},        {"Basic YWJjOmRlZg==", nullptr},
        {"Bearerabc", nullptr}, {"Bearer abc def", nullptr}, {"", nullptr},
    };
    for (const auto& [header, token] : cases) {
        const auto got = bearerToken(QByteArrayView(header));
        if (token) {
            ASSERT_TRUE(got.has_value()) << header;
            EXPECT_EQ(*got, QByteArray(token)) << header;
        } else {
            EXPECT_FALSE(got.has_value()) << header;
        }
    }
}

TEST(RemoteSettings, RoundTripAndFirstEnable) {
    IniFile ini = IniFile::fromBytes("[Form]\r\nTop=1\r\n");
    RemoteSettings s = readRemoteSettings(ini);
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.token.isEmpty());
    // Never switched on: the file is left alone.
    writeRemoteSettings(ini, s);
    EXPECT_EQ(ini.toBytes(), QByteArray("[Form]\r\nTop=1\r\n"));

    s.enabled = true;
    EXPECT_TRUE(ensureRemoteToken(s));
    const QString first = s.token;
    EXPECT_TRUE(isUsableRemoteToken(first));
    // A usable token is kept at the next switch-on.
    EXPECT_FALSE(ensureRemoteToken(s));
    EXPECT_EQ(s.token, first);
    writeRemoteSettings(ini, s);
    RemoteSettings back = readRemoteSettings(IniFile::fromBytes(ini.toBytes()));
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.token, first);

    // Switched off, the token stays for the next time.
    back.enabled = false;
    writeRemoteSettings(ini, back);
    back = readRemoteSettings(ini);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.token, first);

    // One that a header cannot carry is replaced.
    RemoteSettings bad{true, QStringLiteral("short")};
    EXPECT_TRUE(ensureRemoteToken(bad));
    EXPECT_NE(bad.token, QStringLiteral("short"));
    EXPECT_TRUE(isUsableRemoteToken(bad.token));
}

} // namespace
