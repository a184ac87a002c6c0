/*
 * Supplies the addresses, agent names and public key of the online features from one section of
 * the settings file. Reading goes key by key and puts a built-in default in for each missing or
 * blank value. Writing stores all five under the same keys, so a default that was read and then
 * written becomes an explicit entry, which later changes to the built-in defaults no longer reach.
 */
#include "online/network_settings.h"

#include "common/build_config.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kSection = u"NETWORK"_s;
const QString kUpdateList = u"UpdateListAddress"_s;
const QString kShare = u"ShareAddress"_s;
const QString kUpdateAgent = u"UpdateUserAgent"_s;
const QString kShareAgent = u"ShareUserAgent"_s;
const QString kPublicKey = u"UpdatePublicKey"_s;

// Reads with an empty fallback, so a missing key and one holding only blanks look alike after
// trimming and both give def.
QString ReadOr(const IniFile& ini, const QString& key, const QString& def) {
    const QString value = ini.ReadString(kSection, key, QString()).trimmed();
    return value.isEmpty() ? def : value;
}
} // namespace

NetworkSettings DefaultNetworkSettings() {
    return {
        .updateListAddress = u"http://www.raindesk.invalid/zb_users/upload/rain_desk/update.php"_s,
        .shareAddress = u"http://www.raindesk.invalid/zb_users/upload/rain_desk/upload.php"_s,
        .updateUserAgent = u"RaintallyUpdate"_s,
        .shareUserAgent =
            u"Raintally/"_s + QLatin1String(BuildConfig::kProgramVersion) + u" (raindesk)"_s,
        .updatePublicKey = QString::fromLatin1(BuildConfig::kUpdatePublicKey),
    };
}

bool IsPlaceholderAddress(const QString& address) {
    const QString host = QUrl(address.trimmed(), QUrl::TolerantMode).host().toLower();
    return host == u"invalid"_s || host.endsWith(u".invalid"_s);
}

QString NetworkSettingsSection() {
    return kSection;
}

QString UpdateListAddressKey() {
    return kUpdateList;
}

NetworkSettings ReadNetworkSettings(const IniFile& ini) {
    const NetworkSettings d = DefaultNetworkSettings();
    return {
        .updateListAddress = ReadOr(ini, kUpdateList, d.updateListAddress),
        .shareAddress = ReadOr(ini, kShare, d.shareAddress),
        .updateUserAgent = ReadOr(ini, kUpdateAgent, d.updateUserAgent),
        .shareUserAgent = ReadOr(ini, kShareAgent, d.shareUserAgent),
        .updatePublicKey = ReadOr(ini, kPublicKey, d.updatePublicKey),
    };
}

// Values are stored as given; one that is blank comes back as its default at the next read.
void WriteNetworkSettings(IniFile& ini, const NetworkSettings& s) {
    ini.WriteString(kSection, kUpdateList, s.updateListAddress);
    ini.WriteString(kSection, kShare, s.shareAddress);
    ini.WriteString(kSection, kUpdateAgent, s.updateUserAgent);
    ini.WriteString(kSection, kShareAgent, s.shareUserAgent);
    ini.WriteString(kSection, kPublicKey, s.updatePublicKey);
}
