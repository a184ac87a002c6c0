#pragma once

#include "common/ini_file.h"

#include <QString>

// Where the program talks to its maker's web services and how it names itself there. Kept in the
// settings file, section "NETWORK", so that a mirror or a test server can stand in.
struct NetworkSettings {
    QString updateListAddress;
    QString shareAddress;
    QString updateUserAgent;
    QString shareUserAgent;
    // Base64 of the publisher's Ed25519 public key; updates signed by any other key are refused.
    QString updatePublicKey;
};

// The values a fresh installation uses. The default host is reserved never to resolve, so that
// until the maker's server exists a check fails with a clear message instead of reaching a
// stranger.
NetworkSettings DefaultNetworkSettings();

// Whether an address is the placeholder of a fresh installation rather than a server someone set:
// a host under the reserved domain "invalid", which never resolves.
bool IsPlaceholderAddress(const QString& address);

// The section of the settings file these settings stand in, and the key of the update list's
// address, for telling the person where to set it.
QString NetworkSettingsSection();
QString UpdateListAddressKey();

// A missing or blank key keeps its default.
NetworkSettings ReadNetworkSettings(const IniFile& ini);
void WriteNetworkSettings(IniFile& ini, const NetworkSettings& settings);
