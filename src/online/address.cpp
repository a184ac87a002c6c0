#include "online/address.h"

using namespace Qt::StringLiterals;

QUrl AddressToUrl(const QString& address, QString* error) {
    const QString trimmed = address.trimmed();
    // Tolerant mode keeps valid %XX escapes and encodes everything else that needs it.
    QUrl url(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (trimmed.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != u"http"_s && scheme != u"https"_s)) {
        if (error)
            *error = u"网址“%1”无效（应以 http:// 或 https:// 开头，写明服务器）"_s.arg(trimmed);
        return QUrl();
    }
    return url;
}
