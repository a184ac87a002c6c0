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
            *error = u"地址无效：%1"_s.arg(trimmed);
        return QUrl();
    }
    return url;
}
