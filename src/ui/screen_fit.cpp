#include "ui/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {

// The frame the window manager puts around a window; before the window has one, a title bar
// and thin borders are assumed so that the first placement already fits.
QMargins FrameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins actual(inner.left() - frame.left(), inner.top() - frame.top(),
                          frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (!actual.isNull())
        return actual;
    const int border = 4;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

} // namespace

void FitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize room = available.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));

    QRect outer = window->geometry().marginsAdded(frame);
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    const QPoint inner = outer.topLeft() + QPoint(frame.left(), frame.top());
    if (inner != window->geometry().topLeft())
        window->move(window->pos() + (inner - window->geometry().topLeft()));
}

bool WindowsFitScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            FitToScreen(widget);
    }
    return QObject::eventFilter(watched, event);
}

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

QSize FittingScrollArea::sizeHint() const {
    // QScrollArea caps its hint at a few dozen lines; the content's own hint is what it needs.
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QMargins m = contentsMargins();
    // Room for the vertical bar is kept, so that a window shrunk in height does not also need
    // a horizontal bar.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return content->sizeHint() + QSize(m.left() + m.right() + bar, m.top() + m.bottom());
}

QSize FittingScrollArea::minimumSizeHint() const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {bar * 4, bar * 4};
}
