#include "online/update_list.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

bool IsDecimalVersion(const QString& text) {
    // Anchored on the whole text: "$" alone would let a trailing line break through, which the
    // signer would sign and the program's manifest reader then refuses.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[0-9]+(\\.[0-9]+)?"_s));
    return pattern.match(text).hasMatch();
}

namespace {

// Compared digit by digit so that no version is rounded through a double.
int CompareDigits(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

QString WithoutLeadingZeros(const QString& digits) {
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

} // namespace

int CompareDecimalVersions(const QString& a, const QString& b) {
    const qsizetype pointA = a.indexOf(u'.');
    const qsizetype pointB = b.indexOf(u'.');
    const QString wholeA = WithoutLeadingZeros(pointA < 0 ? a : a.left(pointA));
    const QString wholeB = WithoutLeadingZeros(pointB < 0 ? b : b.left(pointB));
    if (const int c = CompareDigits(wholeA, wholeB); c != 0)
        return c < 0 ? -1 : 1;
    QString fracA = pointA < 0 ? QString() : a.mid(pointA + 1);
    QString fracB = pointB < 0 ? QString() : b.mid(pointB + 1);
    const qsizetype width = std::max(fracA.size(), fracB.size());
    fracA = fracA.leftJustified(width, u'0');
    fracB = fracB.leftJustified(width, u'0');
    const int c = fracA.compare(fracB);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<UpdateList> ParseUpdateList(const QString& reply, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const qsizetype marker = reply.indexOf(u"@@@@"_s);
    if (marker < 0)
        return fail(u"更新列表不完整（缺少结束标记@@@@）"_s);
    static const QRegularExpression separators(u"\\r\\n|\\r|\\n|\\|"_s);
    const QStringList fields = reply.left(marker).split(separators);
    if (fields.size() < 2)
        return fail(u"更新列表缺少版本号或下载地址"_s);
    UpdateList list;
    list.version = fields[0].trimmed();
    list.archiveAddress = fields[1].trimmed();
    if (!IsDecimalVersion(list.version))
        return fail(u"更新列表的版本号“%1”不是数字"_s.arg(list.version));
    if (list.archiveAddress.isEmpty())
        return fail(u"更新列表缺少下载地址"_s);
    list.description = fields.mid(2);
    static const QRegularExpression lineEnd(u"\\r\\n|\\r|\\n"_s);
    for (const QString& line : reply.mid(marker + 4).split(lineEnd)) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        static const QRegularExpression size(u"^size=([0-9]+)$"_s);
        if (const QRegularExpressionMatch match = size.match(text); match.hasMatch()) {
            bool ok = false;
            list.archiveBytes = match.captured(1).toLongLong(&ok);
            if (!ok || list.archiveBytes > kMaxArchiveBytes)
                return fail(u"更新列表所说的升级包大小（%1 字节）超过 %2 MB 的上限"_s.arg(
                    match.captured(1), QString::number(kMaxArchiveBytes / (1024 * 1024))));
            if (list.archiveBytes == 0)
                return fail(u"更新列表所说的升级包大小为 0"_s);
        }
        break;
    }
    // The line break before the marker leaves one empty field that is no description line.
    while (!list.description.isEmpty() && list.description.last().trimmed().isEmpty())
        list.description.removeLast();
    return list;
}
