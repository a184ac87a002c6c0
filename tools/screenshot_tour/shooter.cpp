/*
 * Grabs widgets and parts of the screen, writes them as PNG files into one folder and gathers what
 * failed. Shot and ScreenArea first let pending events run and, on a platform with a real screen,
 * add a picture of the whole screen. A failure is printed and remembered without stopping
 * anything, so the caller reads the list at the end to choose its exit code.
 */
#include "shooter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

Shooter::Shooter(const QString& dir) : dir_(dir) {
    QDir().mkpath(dir);
}

void Shooter::Settle() {
    QElapsedTimer clock;
    clock.start();
    // Runs for at least 150 ms even with an empty queue, as the display server's drawing sends no
    // event to wait for; the sleep keeps the loop from spinning.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    } while (clock.elapsed() < 150);
}

bool Shooter::HasScreen() const {
    // The offscreen platform has no picture of the screen, only of each window.
    return QGuiApplication::platformName() != u"offscreen"_s;
}

void Shooter::Shot(QWidget* widget, const QString& name) {
    if (!widget) {
        Fail(u"%1: no window to grab"_s.arg(name));
        return;
    }
    Settle();
    // A hidden widget is recorded as a failure and still grabbed, because grab() renders it
    // without the screen.
    if (!widget->isVisible())
        Fail(u"%1: %2 is not on the screen"_s.arg(name, widget->objectName()));
    if (!widget->grab().save(dir_.filePath(name + u".png"_s)))
        Fail(u"%1: the picture could not be written"_s.arg(name));
    SaveScreen(name);
    // Said, not failed: the screen's picture shows what is cut.
    if (HasScreen() && widget->isWindow() && widget->screen()) {
        // The frame includes the title bar, and the available area leaves out panels and task
        // bars. A frame 700 high at y 400 ends at 1100 and is named when the area ends at 1040.
        const QRect frame = widget->frameGeometry();
        const QRect room = widget->screen()->availableGeometry();
        if (!room.contains(frame))
            std::fprintf(stderr, "raindesk-screenshots: %s: the window (%dx%d at %d,%d) reaches "
                                 "beyond the screen (%dx%d)\n",
                         name.toLocal8Bit().constData(), frame.width(), frame.height(), frame.x(),
                         frame.y(), room.width(), room.height());
    }
}

void Shooter::SaveScreen(const QString& name) {
    if (!HasScreen())
        return;
    // Window 0 means the whole screen; the pixmap is null where the platform does not allow the
    // grab.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull() || !screen.save(dir_.filePath(u"screen-"_s + name + u".png"_s)))
        Fail(u"screen-%1: the screen could not be grabbed"_s.arg(name));
}

void Shooter::ScreenArea(const QRect& area, const QString& name) {
    Settle();
    // Without a real screen this picture is left out and no failure is recorded.
    if (!HasScreen())
        return;
    const QPixmap part = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    if (part.isNull() || !part.save(dir_.filePath(name + u".png"_s)))
        Fail(u"%1: the screen could not be grabbed"_s.arg(name));
    SaveScreen(name);
}

void Shooter::Save(const QImage& image, const QString& name) {
    if (image.isNull() || !image.save(dir_.filePath(name + u".png"_s)))
        Fail(u"%1: the picture could not be written"_s.arg(name));
}

void Shooter::Fail(const QString& what) {
    failures_.append(what);
    std::fprintf(stderr, "raindesk-screenshots: %s\n", what.toLocal8Bit().constData());
}
