#include "ui/balloon_hint.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
constexpr int kArrow = 8; // height of the tip that points at the control
constexpr int kMargin = 8;
} // namespace

BalloonHint::BalloonHint(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("BalloonHint1"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContentsMargins(kMargin + 22, kMargin + kArrow, kMargin, kMargin);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BalloonHint::HideHint);
}

void BalloonHint::ShowAt(QWidget* target, const QString& text, int timeoutMs) {
    setText(text);
    adjustSize();
    if (target) {
        const QPoint below = target->mapToGlobal(QPoint(target->width() / 4, target->height()));
        move(below - QPoint(12, 0));
    }
    show();
    raise();
    timer_.start(timeoutMs);
}

void BalloonHint::HideHint() {
    timer_.stop();
    hide();
}

void BalloonHint::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, kArrow + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath tip;
    tip.moveTo(12, kArrow + 1);
    tip.lineTo(16, 0.5);
    tip.lineTo(24, kArrow + 1);
    tip.closeSubpath();
    path = path.united(tip);
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
    p.setBrush(QColor(0xff, 0xff, 0xe1));
    p.drawPath(path);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    icon.paint(&p, QRect(kMargin, kArrow + (height() - kArrow - 16) / 2, 16, 16));
    QLabel::paintEvent(event);
}
