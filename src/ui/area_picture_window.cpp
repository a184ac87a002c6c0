#include "ui/area_picture_window.h"

#include "ui_area_picture_window.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TFormAreaDefine::TFormAreaDefine(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    Ui::TFormAreaDefine().setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(NormalSize());
}

bool TFormAreaDefine::LoadPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    picture_ = reader.read();
    update();
    return !picture_.isNull();
}

void TFormAreaDefine::DockTo(const QWidget* mainWindow) {
    const QRect frame = mainWindow->frameGeometry();
    move(frame.right() + 1, frame.top());
}

void TFormAreaDefine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (picture_.isNull())
        return;
    const QRect area = rect().adjusted(2, 2, -2, -2);
    QSize size = picture_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - size.width()) / 2,
                       area.top() + (area.height() - size.height()) / 2, size.width(),
                       size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture_);
}

void TFormAreaDefine::mouseDoubleClickEvent(QMouseEvent*) {
    if (picture_.isNull())
        return;
    resize(size() == NormalSize() ? picture_.size() + QSize(4, 4) : NormalSize());
}

void TFormAreaDefine::mousePressEvent(QMouseEvent* event) {
    if (windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}
