#include "ui/table_selection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The position a row or column is shown at: a table's header may show them moved.
int VisualRow(const QAbstractItemView* view, int row) {
    const auto* table = qobject_cast<const QTableView*>(view);
    return table ? table->verticalHeader()->visualIndex(row) : row;
}

int VisualColumn(const QAbstractItemView* view, int column) {
    const auto* table = qobject_cast<const QTableView*>(view);
    return table ? table->horizontalHeader()->visualIndex(column) : column;
}

class CopyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Copy))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The view's own key handling, not a shortcut of the window, takes Ctrl+C.
            event->accept();
            return true;
        }
        const QString text = SelectionAsText(static_cast<QAbstractItemView*>(watched));
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        return true;
    }
};

} // namespace

QString SelectionAsText(const QAbstractItemView* view) {
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return {};
    QModelIndexList cells = selection->selectedIndexes();
    if (cells.isEmpty() && view->currentIndex().isValid())
        cells.append(view->currentIndex());
    if (cells.isEmpty())
        return {};
    // Shown position → model row or column, for the rows and columns that hold selected cells.
    std::set<std::pair<int, int>> rows, columns;
    std::set<std::pair<int, int>> chosen;
    for (const QModelIndex& cell : cells) {
        rows.insert({VisualRow(view, cell.row()), cell.row()});
        columns.insert({VisualColumn(view, cell.column()), cell.column()});
        chosen.insert({cell.row(), cell.column()});
    }
    const QAbstractItemModel* model = view->model();
    QStringList lines;
    for (const auto& [shownRow, row] : rows) {
        QStringList line;
        for (const auto& [shownColumn, column] : columns) {
            QString text;
            if (chosen.count({row, column}))
                text = model->data(model->index(row, column, view->rootIndex())).toString();
            text.replace(u'\t', u' ')
                .replace(u"\r\n"_s, u" "_s)
                .replace(u'\n', u' ')
                .replace(u'\r', u' ');
            line.append(text);
        }
        lines.append(line.join(u'\t'));
    }
    return lines.join(u'\n') + u'\n';
}

void CopySelectionOnCtrlC(QAbstractItemView* view) {
    view->installEventFilter(new CopyFilter(view));
}
