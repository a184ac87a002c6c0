#pragma once

#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// Writes the pictures of the tour into one folder and keeps the list of what went wrong, so that
// the program can end with a failure when a window no longer opens the way the tour expects.
class Shooter {
public:
    explicit Shooter(const QString& dir);

    // The widget as it paints itself (name.png) and, where there is a real screen, the whole
    // screen with it (screen-name.png): whether the window fits the screen shows only there,
    // and a window that reaches beyond the screen is named on stderr.
    void Shot(QWidget* widget, const QString& name);
    // A part of the screen: windows that belong together, such as a window and its balloon.
    void ScreenArea(const QRect& area, const QString& name);
    void Save(const QImage& image, const QString& name);

    void Fail(const QString& what);
    const QStringList& Failures() const { return failures_; }

    // Lets the windows lay themselves out and the display server draw them.
    static void Settle();

private:
    bool HasScreen() const;
    void SaveScreen(const QString& name);

    QDir dir_;
    QStringList failures_;
};
