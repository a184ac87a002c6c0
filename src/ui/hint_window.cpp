#include "ui/hint_window.h"

#include "ui_hint_window.h"

#include <QEvent>

TFormMyHint::TFormMyHint(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TFormMyHint>()) {
    ui_->setupUi(this);
    ui_->Image->installEventFilter(this);
    ui_->Image->setCursor(Qt::PointingHandCursor);
}

TFormMyHint::~TFormMyHint() = default;

void TFormMyHint::Prepare(const QString& caption, int tag, HintPlace place) {
    tag_ = tag;
    place_ = place;
    setWindowTitle(caption);
    const qreal ratio = devicePixelRatioF();
    const QImage image = RenderHintPicture(tag, place, ratio);
    ui_->Image->setPixmap(QPixmap::fromImage(image));
    const QSize size = (QSizeF(image.size()) / ratio).toSize();
    ui_->Image->resize(size);
    // No larger than the picture; smaller only where the screen is.
    setMaximumSize(size);
    resize(size);
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.left() + (frame.width() - size.width()) / 2,
             frame.top() + (frame.height() - size.height()) / 2);
    }
}

bool TFormMyHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Image && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
