#include "storage/formulas/user_formula_lines.h"

using namespace Qt::StringLiterals;

QStringList SplitUserLineRaw(const QString& line) {
    return line.split(u'|');
}

QStringList SplitUserLineTrimmed(const QString& line) {
    QStringList fields = SplitUserLineRaw(line);
    for (QString& f : fields)
        f = f.trimmed();
    return fields;
}

UserLineKind ClassifyUserLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u"//"_s))
        return UserLineKind::Comment;
    if (trimmed.isEmpty())
        return UserLineKind::Blank;
    if (SplitUserLineRaw(line).first().trimmed() == u"0"_s)
        return UserLineKind::HiddenFormulas;
    return UserLineKind::Formula;
}

QStringList UserLinesOfId(const QStringList& lines, const QString& id) {
    QStringList found;
    for (const QString& line : lines)
        if (ClassifyUserLine(line) == UserLineKind::Formula &&
            SplitUserLineTrimmed(line).value(0) == id)
            found.append(line);
    return found;
}
