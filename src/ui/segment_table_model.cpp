#include "ui/segment_table_model.h"

#include "models/detail_calc_model.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace {
constexpr int kColumns = 20;
constexpr int kMaterialColumn = 13;
constexpr int kSizeColumn = 14;
} // namespace

SegmentTableModel::SegmentTableModel(const DetailCalcModel& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), shownRows_(table.RowCount()) {}

int SegmentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int SegmentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant SegmentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows_ || index.column() >= kColumns)
        return {};
    // Results of a run before the table changed at or above their row, or before an input of
    // the main window they were worked from changed, are greyed until the next run: they do not
    // belong to the inputs beside them.
    const auto outOfDate = [&] {
        const TDetailCalcData* segment =
            index.row() < table_.Segments().size() ? &table_.Segments()[index.row()] : nullptr;
        return segment && table_.RowOutOfDate(index.row()) &&
               IsResultColumn(*segment, index.column()) &&
               !table_.Rows().value(index.row()).value(index.column()).isEmpty();
    };
    switch (role) {
    case Qt::DisplayRole:
        return table_.Rows().value(index.row()).value(index.column());
    case Qt::ToolTipRole: {
        const QString text = table_.Rows().value(index.row()).value(index.column());
        return outOfDate()
                   ? text + u"（%1修改以前的结果，请重新计算）"_s.arg(table_.OutOfDateCauses())
                   : text;
    }
    case Qt::ForegroundRole:
        return outOfDate() ? QVariant(QColor(Qt::gray)) : QVariant();

    case Qt::TextAlignmentRole:
        // Numbers line up at their right edge; names and labels read from the left.
        if (index.column() == 0 || index.column() == kMaterialColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (index.column() == kSizeColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers = SegmentColumnHeaders();
    return headers[section];
}

void SegmentTableModel::Refresh() {
    const int rows = table_.RowCount();
    // The texts of every row may change with any edit (the numbers follow the position).
    if (rows != shownRows_) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
    } else if (rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, kColumns - 1));
    }
}
