#include "common/build_config.h"
#include "online/address.h"
#include "online/http_transfer.h"
#include "online/network_settings.h"
#include "online/update_list.h"
#include "support/qstring_print.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ListCase {
    const char* name;
    QString reply;
    QString version; // empty: the list is refused
    QString address;
    QStringList description;
    qint64 archiveBytes = -1;
};

class UpdateListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(UpdateListTest, FieldsOrRefusal) {
    const ListCase& c = GetParam();
    QString error;
    const auto list = ParseUpdateList(c.reply, &error);
    if (c.version.isEmpty()) {
        EXPECT_FALSE(list.has_value());
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    ASSERT_TRUE(list.has_value()) << error.toStdString();
    EXPECT_EQ(list->version, c.version);
    EXPECT_EQ(list->archiveAddress, c.address);
    EXPECT_EQ(list->description, c.description);
    EXPECT_EQ(list->archiveBytes, c.archiveBytes);
}

const QString kZip = u"http://h/2.30.zip"_s;

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateListTest,
    ::testing::Values(
        ListCase{"CrLf",
                 u"2.30\r\nhttp://h/2.30.zip\r\n新增公式\r\n修正\r\n@@@@"_s,
                 u"2.30"_s,
                 kZip,
                 {u"新增公式"_s, u"修正"_s}},
        ListCase{"LfOnly",
                 u"2.30\nhttp://h/2.30.zip\n新增公式\n@@@@\n"_s,
                 u"2.30"_s,
                 kZip,
                 {u"新增公式"_s}},
        ListCase{"Bars",
                 u" 2.30 | http://h/2.30.zip |新增公式|@@@@"_s,
                 u"2.30"_s,
                 kZip,
                 {u"新增公式"_s}},
        ListCase{"FooterIgnored",
                 u"2.30\r\nhttp://h/2.30.zip\r\n@@@@<html>3.0|x</html>"_s,
                 u"2.30"_s,
                 kZip,
                 {}},
        ListCase{"SizeAfterTheMarker",
                 u"2.30\r\nhttp://h/2.30.zip\r\n新增公式\r\n@@@@\r\n size=123456 \r\n<p>"_s,
                 u"2.30"_s,
                 kZip,
                 {u"新增公式"_s},
                 123456},
        ListCase{"SizeOnlyOnTheFirstLineAfter",
                 u"2.30\r\nhttp://h/2.30.zip\r\n@@@@<p>\r\nsize=123456"_s,
                 u"2.30"_s,
                 kZip,
                 {}},
        ListCase{"SizeAboveTheMaximum",
                 u"2.30\r\nhttp://h/x.zip\r\n@@@@\r\nsize=268435457"_s,
                 {},
                 {},
                 {}},
        ListCase{"SizeBeyondAnyNumber",
                 u"2.30\r\nhttp://h/x.zip\r\n@@@@size=99999999999999999999"_s,
                 {},
                 {},
                 {}},
        ListCase{"SizeZero", u"2.30\r\nhttp://h/x.zip\r\n@@@@size=0"_s, {}, {}, {}},
        ListCase{"BlanksDoNotSeparate",
                 u"2.30\r\nhttp://h/2.30.zip\r\na b\r\n@@@@"_s,
                 u"2.30"_s,
                 kZip,
                 {u"a b"_s}},
        ListCase{"NoMarker", u"2.30\r\nhttp://h/2.30.zip\r\n"_s, {}, {}, {}},
        ListCase{"OneField", u"2.30@@@@"_s, {}, {}, {}},
        ListCase{"EmptyAddress", u"2.30\r\n \r\n@@@@"_s, {}, {}, {}},
        ListCase{"Infinity", u"inf\r\nhttp://h/x.zip\r\n@@@@"_s, {}, {}, {}},
        ListCase{"Exponent", u"2e3\r\nhttp://h/x.zip\r\n@@@@"_s, {}, {}, {}},
        ListCase{"Negative", u"-3\r\nhttp://h/x.zip\r\n@@@@"_s, {}, {}, {}},
        ListCase{"TwoPoints", u"2.3.1\r\nhttp://h/x.zip\r\n@@@@"_s, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalVersion, ComparedAsExactNumbers) {
    struct Row {
        QString a, b;
        int expected;
    };
    const Row rows[] = {
        {u"2.3"_s, u"2.29"_s, 1},
        {u"2.100"_s, u"2.29"_s, -1},
        {u"2.29"_s, u"2.29"_s, 0},
        {u"2.30"_s, u"2.3"_s, 0},
        {u"3"_s, u"2.29"_s, 1},
        {u"02.29"_s, u"2.29"_s, 0},
        {u"2.290000000000000001"_s, u"2.29"_s, 1},
        {u"10.0"_s, u"9.99"_s, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CompareDecimalVersions(r.a, r.b), r.expected) << r.a.toStdString();
        EXPECT_EQ(CompareDecimalVersions(r.b, r.a), -r.expected) << r.a.toStdString();
    }
    for (const QString& bad : {u""_s, u"2."_s, u".5"_s, u"+2"_s, u"nan"_s, u"2,3"_s, u"２"_s,
                               u"2.30\n"_s, u"2.30\r\n"_s, u"\n2.30"_s, u"2.30 "_s, u"2\n.30"_s})
        EXPECT_FALSE(IsDecimalVersion(bad)) << bad.toStdString();
}

TEST(Address, EncodesOnlyWhatAnAddressMayNotHold) {
    struct Row {
        QString in, encoded;
    };
    const Row rows[] = {
        {u"http://h/a%20b.zip"_s, u"http://h/a%20b.zip"_s},
        {u"http://h/a b.zip"_s, u"http://h/a%20b.zip"_s},
        {u"http://h/升级.zip?v=2.30"_s, u"http://h/%E5%8D%87%E7%BA%A7.zip?v=2.30"_s},
        {u"https://h/50%.zip"_s, u"https://h/50%25.zip"_s},
    };
    for (const Row& r : rows) {
        QString error;
        const QUrl url = AddressToUrl(r.in, &error);
        EXPECT_EQ(QString::fromLatin1(url.toEncoded()), r.encoded) << error.toStdString();
    }
    for (const QString& bad : {u""_s, u"ftp://h/x.zip"_s, u"file:///etc/passwd"_s, u"h/x.zip"_s}) {
        QString error;
        EXPECT_FALSE(AddressToUrl(bad, &error).isValid()) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(NetworkSettings, DefaultsUntilTheFileSaysOtherwise) {
    IniFile ini;
    const NetworkSettings defaults = ReadNetworkSettings(ini);
    EXPECT_TRUE(defaults.updateListAddress.endsWith(u"/zb_users/upload/rain_desk/update.php"_s));
    EXPECT_TRUE(defaults.shareAddress.endsWith(u"/zb_users/upload/rain_desk/upload.php"_s));
    EXPECT_EQ(defaults.updateUserAgent, u"RaintallyUpdate"_s);
    EXPECT_EQ(defaults.shareUserAgent,
              u"Raintally/"_s + QLatin1String(BuildConfig::kProgramVersion) + u" (raindesk)"_s);
    EXPECT_EQ(QByteArray::fromBase64(defaults.updatePublicKey.toLatin1()).size(), 32);

    NetworkSettings mine = defaults;
    mine.updateListAddress = u"https://mirror.example/list.php"_s;
    mine.shareUserAgent = u"Test/1"_s;
    WriteNetworkSettings(ini, mine);
    ini.WriteString(u"NETWORK"_s, u"ShareAddress"_s, u"  "_s);
    const NetworkSettings read = ReadNetworkSettings(ini);
    EXPECT_EQ(read.updateListAddress, mine.updateListAddress);
    EXPECT_EQ(read.shareUserAgent, mine.shareUserAgent);
    EXPECT_EQ(read.shareAddress, defaults.shareAddress);
}

// A fresh installation's address names no server: the check says so instead of asking the network.
TEST(NetworkSettings, ThePlaceholderHostIsKnownForWhatItIs) {
    EXPECT_TRUE(IsPlaceholderAddress(DefaultNetworkSettings().updateListAddress));
    EXPECT_TRUE(IsPlaceholderAddress(DefaultNetworkSettings().shareAddress));
    EXPECT_TRUE(IsPlaceholderAddress(u" HTTPS://Mirror.INVALID:8080/list "_s));
    for (const QString& real : {u"https://mirror.example/list.php"_s,
                                u"http://invalid.example.cn/list"_s, u"http://notinvalid/x"_s})
        EXPECT_FALSE(IsPlaceholderAddress(real)) << real.toStdString();
}

// What the person reads of a failed transfer is Chinese, whatever failed; the network layer's
// English texts never reach them.
TEST(NetworkErrors, EveryFailureIsSaidInChinese) {
    using E = QNetworkReply::NetworkError;
    const struct {
        E error;
        QString text;
    } rows[] = {
        {E::HostNotFoundError, u"找不到服务器 www.example.cn（请检查网址和网络连接）"_s},
        {E::ConnectionRefusedError, u"服务器 www.example.cn拒绝连接"_s},
        {E::SslHandshakeFailedError,
         u"无法与服务器 www.example.cn建立安全连接（证书或加密协商失败）"_s},
        {E::ProxyNotFoundError, u"找不到代理服务器"_s},
        {E::UnknownNetworkError, u"网络错误（代码 99）"_s},
    };
    for (const auto& r : rows)
        EXPECT_EQ(NetworkErrorText(r.error, u"www.example.cn"_s), r.text);
    EXPECT_EQ(NetworkErrorText(E::TimeoutError, QString()), u"连接服务器超时"_s);

    const QMetaEnum all = QMetaEnum::fromType<E>();
    for (int i = 0; i < all.keyCount(); ++i) {
        const auto error = E(all.value(i));
        if (error == E::NoError)
            continue;
        const QString text = NetworkErrorText(error, u"h"_s);
        SCOPED_TRACE(all.key(i));
        EXPECT_TRUE(text.contains(QRegularExpression(u"\\p{Han}"_s))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(u"[A-Za-z]{4,}"_s))) << text.toStdString();
    }

    const struct {
        int status;
        QString text;
    } statuses[] = {
        {404, u"服务器回复 HTTP 404（找不到这个网址）"_s},
        {503, u"服务器回复 HTTP 503（服务暂时不可用）"_s},
        {418, u"服务器回复 HTTP 418（请求被拒绝）"_s},
        {599, u"服务器回复 HTTP 599（服务器出错）"_s},
        {304, u"服务器回复 HTTP 304（转向其他地址未完成）"_s},
    };
    for (const auto& r : statuses)
        EXPECT_EQ(HttpStatusText(r.status), r.text);
}

} // namespace
