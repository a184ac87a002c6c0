#include "ui/hint_window.h"

#include "ui/hint_pictures.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TFormMyHint::TFormMyHint(QWidget* owner) : QDialog(owner), picture_(new QLabel(this)) {
    setObjectName(QStringLiteral("TFormMyHint"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    picture_->setObjectName(QStringLiteral("Image"));
    picture_->installEventFilter(this);
    picture_->setCursor(Qt::PointingHandCursor);
}

void TFormMyHint::Prepare(const QString& caption, int tag) {
    tag_ = tag;
    setWindowTitle(caption);
    const qreal ratio = devicePixelRatioF();
    const QImage image = RenderHintPicture(tag, ratio);
    picture_->setPixmap(QPixmap::fromImage(image));
    const QSize size = (QSizeF(image.size()) / ratio).toSize();
    setFixedSize(size);
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.left() + (frame.width() - size.width()) / 2,
             frame.top() + (frame.height() - size.height()) / 2);
    }
}

bool TFormMyHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
