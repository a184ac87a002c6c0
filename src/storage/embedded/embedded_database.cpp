#include "storage/embedded/embedded_database.h"

#include "storage/database/formula_db_password.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString FormulaDbPassword() {
    return ConfiguredFormulaDbPassword();
}

// Q_INIT_RESOURCE declares the resource's init function where it stands, so this function must
// stay outside any namespace.
void InitEmbeddedDatabaseResource() {
    Q_INIT_RESOURCE(storm_db);
}

QString EmbeddedDatabasePath(QString* error) {
    InitEmbeddedDatabaseResource();
    const QString path = QString::fromUtf16(kEmbeddedDatabaseResource);
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = u"程序中找不到公式数据库资源"_s;
        return QString();
    }
    return path;
}
