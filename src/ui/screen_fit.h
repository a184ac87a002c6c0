#pragma once

#include <QObject>
#include <QScrollArea>

class QWidget;

// Windows that fit the screen they open on, whatever the screen's size and scale.

// Shrinks a window that is larger than the available part of its screen (as far as its minimum
// size lets it) and moves it so that its frame lies inside that part.
void FitToScreen(QWidget* window);

// Fits every window of the program as it is shown. Installed once on the application.
class WindowsFitScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A scroll area that asks for the whole of its content and takes scroll bars only when the
// window around it has to be smaller: for a layout that cannot shrink below its natural size.
class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
