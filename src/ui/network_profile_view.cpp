/*
 * Shows either a laid-out longitudinal profile or a sentence saying why there is none. ShowDrawing
 * and ShowMessage each clear what the other set, and painting chooses by whether a drawing is
 * held. The drawing is measured in millimetres and is scaled to the widget at each paint.
 */
#include "ui/network_profile_view.h"

#include "storage/drawings/profile_drawing.h"

#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

NetworkProfileView::NetworkProfileView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"NetworkProfileView"_s);
    setMinimumSize(160, 100);
    setAccessibleName(u"纵断面图"_s);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    ShowMessage(u"纵断面图：设计后在平面图上点选起点检查井"_s);
}

void NetworkProfileView::ShowMessage(const QString& text) {
    drawing_.reset();
    message_ = text;
    update();
}

void NetworkProfileView::ShowDrawing(const ProfileDrawing& drawing) {
    drawing_ = drawing;
    message_.clear();
    update();
}

void NetworkProfileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!drawing_) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         message_);
        return;
    }
    // The paper is white whatever the desktop's colours, as the drawing will be printed.
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = 6;
    // A drawing of 400 by 200 mm in a view of 412 by 112 px allows 1 by width and 0.5 by height;
    // 0.5 is taken, and the translation centres it with 106 px at the left and 6 px at the top.
    // Both measures must be above zero.
    const double scale = std::min((width() - 2 * margin) / drawing_->width_mm,
                                  (height() - 2 * margin) / drawing_->height_mm);
    painter.translate((width() - drawing_->width_mm * scale) / 2,
                      (height() - drawing_->height_mm * scale) / 2);
    painter.scale(scale, scale);
    PaintProfile(painter, *drawing_);
}
