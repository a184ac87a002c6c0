#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

// Switches the process to a German locale, whose decimal separator is a comma, for the life of
// the object. The locale is compiled into a temporary folder with localedef, so the test needs
// no locale installed on the machine; where localedef is missing, `why` says so and the test
// skips.
class CommaLocale {
public:
    CommaLocale() {
        const QString target = dir_.filePath(QStringLiteral("de_DE.UTF-8"));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), target});
        if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
            why = QStringLiteral("localedef could not make de_DE.UTF-8: ") +
                  QString::fromLocal8Bit(localedef.readAllStandardError()) +
                  localedef.errorString();
            return;
        }
        ::setenv("LOCPATH", dir_.path().toLocal8Bit().constData(), 1);
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!active)
            why = QStringLiteral("setlocale refused the generated de_DE.UTF-8");
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    QString LocalePath() const { return dir_.path(); }

    bool active = false;
    QString why;

private:
    QTemporaryDir dir_;
};
