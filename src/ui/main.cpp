/*
 * Starts the program: it gives the application its name, icon, font and Chinese Qt texts, repairs
 * an update that was cut off, finds the file locations, then builds and shows the main window. The
 * QApplication comes first because fonts, icons and message boxes need it. The repair comes before
 * the locations are resolved and the window is built.
 */
#include "common/ini_file.h"
#include "online/update_installer.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "ui/main_window.h"
#include "ui/online_services.h"
#include "ui/qt_translations.h"
#include "ui/screen_fit.h"
#include "ui/ui_fonts.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"RainDesk"_s);
    QApplication::setOrganizationName(u"tessaly"_s);
    QApplication::setApplicationDisplayName(u"澜衡雨强通"_s);
    QApplication::setApplicationVersion(MainWindowModel::ProgramVersion());
    QApplication::setDesktopFileName(u"raindesk"_s);
    // The installed theme icon; a portable copy has the one built into the program.
    QApplication::setWindowIcon(
        QIcon::fromTheme(u"raindesk"_s, QIcon(u":/about/src/ui/raindesk.svg"_s)));
    QApplication::setFont(UiFont(9));
    if (!LoadQtChineseTranslations(app))
        std::fprintf(stderr, "raindesk: Qt's Chinese translations are not installed "
                             "(qt6-translations-l10n); its dialogs speak English\n");
    // A filter on the application object sees the events of all its objects, so windows opened
    // later pass through it too; app owns it.
    app.installEventFilter(new WindowsFitScreen(&app));

    // An installation that was cut off is put right before anything reads the program's folder
    // (the pictures an update leaves, the formula database beside the program).
    const UpdateRepair repair = RepairInterruptedUpdate(QCoreApplication::applicationDirPath(),
                                                        QCoreApplication::applicationFilePath());
    // Nothing to repair stays silent; other outcomes are told, and start-up goes on once the box
    // is closed, even after Failed.
    if (repair.outcome != UpdateRepair::Outcome::Nothing) {
        std::fprintf(stderr, "raindesk: %s\n", repair.message.toLocal8Bit().constData());
        QMessageBox box(repair.outcome == UpdateRepair::Outcome::Failed ? QMessageBox::Warning
                                                                        : QMessageBox::Information,
                        u"自动升级"_s, repair.message, QMessageBox::Ok);
        box.exec();
    }

    const FileLocations locations = ResolveFileLocationsForThisProgram();
    TFormStormCalc window(locations, {EmbeddedDatabasePath, FormulaDbPassword()});
    // The network settings can go in only now: the window's constructor makes the object that
    // Online() returns.
    window.Online().SetSettings(ReadNetworkSettings(IniFile::Load(locations.OptionsFile)));
    window.show();
    return app.exec();
}
