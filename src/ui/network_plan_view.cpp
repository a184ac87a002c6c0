#include "ui/network_plan_view.h"

#include "engine/network/network_layout.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kMargin_px = 28;
constexpr double kNodeRadius_px = 5;

const QColor kGood(0x2e, 0x8b, 0x57);
const QColor kFlagged(0xc6, 0x28, 0x28);
const QColor kUndesigned(0x90, 0x90, 0x90);

} // namespace

NetworkPlanView::NetworkPlanView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"NetworkPlanView"_s);
    setMinimumSize(160, 100);
    setAccessibleName(u"管网平面图"_s);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void NetworkPlanView::Show(const Network& network, const std::optional<NetworkDesign>& design) {
    network_ = network;
    design_ = design;
    LayOut();
    FindPath();
    update();
}

void NetworkPlanView::SelectNode(const QString& id) {
    selected_ = id;
    FindPath();
    update();
}

// Along each node's first outlet, as the profile takes it: one look-up a pipe, since a chain may
// have a hundred thousand, and it stops at a pipe met twice, since a network being edited may
// have a loop.
void NetworkPlanView::FindPath() {
    QHash<QString, int> outlet;
    for (int p = int(network_.pipes.size()) - 1; p >= 0; --p)
        outlet.insert(network_.pipes[p].from, p);
    path_.clear();
    for (auto next = outlet.constFind(selected_); next != outlet.cend() && !path_.contains(*next);
         next = outlet.constFind(network_.pipes[*next].to))
        path_.insert(*next);
}

void NetworkPlanView::LayOut() {
    // North up: the plan's y grows upwards, the screen's downwards.
    positions_.clear();
    for (const QPointF& at : NetworkPlanPositions(network_))
        positions_ << QPointF(at.x(), -at.y());
}

QTransform NetworkPlanView::Fit() const {
    if (positions_.isEmpty())
        return {};
    // Points have no size, and a rect of no size counts for nothing in QRectF's union.
    double left = positions_.first().x(), right = left;
    double top = positions_.first().y(), bottom = top;
    for (const QPointF& p : positions_) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    const double w = std::max(bounds.width(), 1.0), h = std::max(bounds.height(), 1.0);
    const double scale = std::min((width() - 2 * kMargin_px) / w, (height() - 2 * kMargin_px) / h);
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t;
}

void NetworkPlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (network_.nodes.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, u"管网平面图：输入检查井和管段后显示"_s);
        return;
    }
    const QTransform fit = Fit();
    QHash<QString, int> index;
    for (int i = 0; i < network_.nodes.size(); ++i)
        index.insert(network_.nodes[i].id, i);
    QHash<int, const DesignedPipe*> designed;
    if (design_)
        for (const DesignedPipe& d : design_->pipes)
            designed.insert(d.pipe, &d);

    for (int p = 0; p < network_.pipes.size(); ++p) {
        const NetworkPipe& pipe = network_.pipes[p];
        const int from = index.value(pipe.from, -1), to = index.value(pipe.to, -1);
        if (from < 0 || to < 0)
            continue;
        const DesignedPipe* d = designed.value(p);
        const QColor colour = !d ? kUndesigned : d->flags.isEmpty() ? kGood : kFlagged;
        painter.setPen(QPen(colour, path_.contains(p) ? 4.5 : 2));
        const QPointF a = fit.map(positions_[from]), b = fit.map(positions_[to]);
        painter.drawLine(a, b);
        // An arrow head in the middle, in the direction of flow.
        const QPointF mid = (a + b) / 2, dir = b - a;
        const double len = std::hypot(dir.x(), dir.y());
        if (len > 24) {
            const QPointF u = dir / len, n(-u.y(), u.x());
            QPainterPath arrow;
            arrow.moveTo(mid + u * 5);
            arrow.lineTo(mid - u * 4 + n * 4);
            arrow.lineTo(mid - u * 4 - n * 4);
            arrow.closeSubpath();
            painter.fillPath(arrow, colour);
        }
    }
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    for (int i = 0; i < network_.nodes.size(); ++i) {
        const NetworkNode& n = network_.nodes[i];
        const QPointF c = fit.map(positions_[i]);
        painter.setPen(QPen(palette().color(QPalette::Text), n.id == selected_ ? 2.5 : 1));
        painter.setBrush(n.outfall ? palette().color(QPalette::Text)
                                   : palette().color(QPalette::Base));
        if (n.outfall) {
            QPolygonF triangle{c + QPointF(0, -kNodeRadius_px - 2),
                               c + QPointF(kNodeRadius_px + 2, kNodeRadius_px),
                               c + QPointF(-kNodeRadius_px - 2, kNodeRadius_px)};
            painter.drawPolygon(triangle);
        } else {
            painter.drawEllipse(c, kNodeRadius_px, kNodeRadius_px);
        }
        painter.drawText(c + QPointF(kNodeRadius_px + 3, -kNodeRadius_px - 2), n.id);
    }
}

void NetworkPlanView::mousePressEvent(QMouseEvent* event) {
    const QTransform fit = Fit();
    int nearest = -1;
    double best = 12; // px: a click this close to a manhole picks it
    for (int i = 0; i < positions_.size(); ++i) {
        const QPointF d = fit.map(positions_[i]) - event->position();
        const double distance = std::hypot(d.x(), d.y());
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest < 0)
        return;
    SelectNode(network_.nodes[nearest].id);
    Q_EMIT nodeClicked(selected_);
}
