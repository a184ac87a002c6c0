#pragma once

#include "engine/network/network_design.h"

#include <QPointF>
#include <QSet>
#include <QWidget>

#include <optional>

// The plan of a network: manholes where their coordinates put them (or, when any lacks them, a
// tree laid out from the outfalls leftwards), pipes coloured by their design: green when the
// design met every rule, red where it has flags, grey before a design. A click on a manhole
// selects it; the path from it down to its outfall is drawn wider.
class NetworkPlanView : public QWidget {
    Q_OBJECT
public:
    explicit NetworkPlanView(QWidget* parent = nullptr);

    void Show(const Network& network, const std::optional<NetworkDesign>& design);
    void SelectNode(const QString& id);
    // Where the view draws each node, in the view's own units before fitting (for tests).
    const QList<QPointF>& Positions() const { return positions_; }
    // The pipes from the selected node down to its outfall, drawn wider (for tests).
    const QSet<int>& PathPipes() const { return path_; }

Q_SIGNALS:
    void nodeClicked(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void LayOut();
    void FindPath();
    QTransform Fit() const;

    Network network_;
    std::optional<NetworkDesign> design_;
    QList<QPointF> positions_; // per node
    QString selected_;
    QSet<int> path_; // indices into network_.pipes
};
