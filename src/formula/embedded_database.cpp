#include "formula/embedded_database.h"

#include "formula/formula_db_password.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

QString FormulaDbPassword() {
    return ConfiguredFormulaDbPassword();
}

// Q_INIT_RESOURCE declares the resource's init function where it stands, so this function must
// stay outside any namespace.
void InitEmbeddedDatabaseResource() {
    Q_INIT_RESOURCE(storm_db);
}

QString WriteEmbeddedDatabase(QString* error) {
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return QString();
    };
    InitEmbeddedDatabaseResource();
    QFile resource(QString::fromUtf16(kEmbeddedDatabaseResource));
    if (!resource.open(QIODevice::ReadOnly))
        return fail(u"程序中找不到公式数据库资源"_s);
    const QByteArray data = resource.readAll();

    // The folder is named in the message: a full or unwritable temporary folder is the user's
    // to fix, and the program cannot start without this copy.
    const QString folder = QDir::toNativeSeparators(QDir::tempPath());
    QTemporaryFile file(QDir::tempPath() + u"/tmpXXXXXX.tmp"_s);
    file.setAutoRemove(false);
    if (!file.open())
        return fail(u"无法在临时文件夹 %1 中写出公式数据库：%2"_s.arg(folder, file.errorString()));
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        return fail(u"无法在临时文件夹 %1 中写出公式数据库：%2"_s.arg(folder, reason));
    }
    file.close();
    return file.fileName();
}
