#pragma once

#include <QAbstractTableModel>

class DetailCalcModel;

// The grid SG_DetailCalc as an item model over the segment table's rows: 20 columns of the
// texts the table model wrote, one row per segment. Read-only; Refresh follows a change.
class SegmentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SegmentTableModel(const DetailCalcModel& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The table's rows changed: a new count, new texts or both.
    void Refresh();

private:
    const DetailCalcModel& table_;
    int shownRows_ = 0;
};
