#include "ui/balloon_hint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
constexpr int kArrow = 8; // height of the tip that points at the control
constexpr int kMargin = 8;

// The outline of the balloon with its tip, in a widget of the given size.
QPainterPath Outline(QSizeF size) {
    const QRectF body = QRectF(QPointF(0, 0), size).adjusted(0.5, kArrow + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath tip;
    tip.moveTo(12, kArrow + 1);
    tip.lineTo(16, 0.5);
    tip.lineTo(24, kArrow + 1);
    tip.closeSubpath();
    return path.united(tip);
}

} // namespace

bool BalloonHint::TranslucencyAvailable() {
    // An X server without a compositor has no alpha channel for windows, and a plain X session
    // or a remote desktop often runs none: the transparent corners would show black. On X the
    // shape is cut out of an opaque window instead, which every X server can do.
    return QGuiApplication::platformName() != QStringLiteral("xcb");
}

BalloonHint::BalloonHint(QWidget* owner, bool translucent)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      translucent_(translucent) {
    setObjectName(QStringLiteral("BalloonHint1"));
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContentsMargins(kMargin + 22, kMargin + kArrow, kMargin, kMargin);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BalloonHint::HideHint);
}

void BalloonHint::ShowAt(QWidget* target, const QString& text, int timeoutMs) {
    setText(text);
    adjustSize();
    if (!translucent_)
        setMask(QRegion(Outline(size()).toFillPolygon().toPolygon()));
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
    // Smooth edges need the transparency around them; a cut-out shape has hard ones.
    p.setRenderHint(QPainter::Antialiasing, translucent_);
    const QPainterPath path = Outline(size());
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
    p.setBrush(QColor(0xff, 0xff, 0xe1));
    p.drawPath(path);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    icon.paint(&p, QRect(kMargin, kArrow + (height() - kArrow - 16) / 2, 16, 16));
    QLabel::paintEvent(event);
}
