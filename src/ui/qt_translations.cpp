/*
 * Tries the folders in order and stops at the first whose catalogue both loads and installs, so
 * one call leaves at most one translator.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtChineseTranslations(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    for (const QString& folder : folders) {
        // The application owns the translator, which must outlive this call once installed; one
        // that failed is deleted at once.
        auto* translator = new QTranslator(&app);
        // "qt" is the catalogue that pulls in qtbase and the other modules' files.
        if (translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}
