#pragma once

#include <QImage>
#include <QWidget>

// TFormAreaDefine: a borderless window docked at the main window's right edge showing the area
// a city's formulas apply to. Double-click toggles the picture's own size; dragging the picture
// moves the window.
class TFormAreaDefine : public QWidget {
    Q_OBJECT
public:
    explicit TFormAreaDefine(QWidget* owner);
    bool LoadPicture(const QString& path);
    void DockTo(const QWidget* mainWindow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSize NormalSize() const { return {300, 350}; }
    QImage picture_;
};
