#include "common/error.h"

using namespace Qt::StringLiterals;

namespace {

// The text of each number; %1, %2 … take the arguments in order, and %F the field.
QString TemplateOf(ErrorCode code) {
    switch (code) {
    case ErrorCode::Message:
        return u"%1"_s;
    case ErrorCode::PipeFileUnreadable:
        return u"无法读取自定义管道文件 %1：%2"_s;
    case ErrorCode::PipeDefinitionFault:
        return u"%1"_s;
    }
    return u"%1"_s;
}

} // namespace

QString Error::Text() const {
    const QString pattern = TemplateOf(code);
    // Filled in one pass so that an argument holding "%1" or "%F" stays as written.
    QString text;
    text.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u'F') {
                text += field;
                ++i;
                continue;
            }
            if (next.isDigit() && next != u'0') {
                const qsizetype index = next.digitValue() - 1;
                if (index < args.size())
                    text += args[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}
