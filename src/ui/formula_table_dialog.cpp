#include "ui/formula_table_dialog.h"

#include "models/formula_table_model.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FormulaImportDialog::FormulaImportDialog(FormulaTableModel& model, const QString& fileName,
                                         QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(u"FormulaImportDialog"_s);
    setWindowTitle(u"导入公式表 - "_s + fileName);
    auto* layout = new QVBoxLayout(this);
    const QStringList header = FormulaTableModel::PreviewHeader();
    table_ = new QTableWidget(int(model.Rows().size()), int(header.size()), this);
    table_->setObjectName(u"previewTable"_s);
    table_->setHorizontalHeaderLabels(header);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);
    summary_ = new QLabel(this);
    summary_->setObjectName(u"summary"_s);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(u"确定"_s);
    ShowRows();
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 420);
}

void FormulaImportDialog::ShowRows() {
    const QList<FormulaImportRow>& rows = model_.Rows();
    table_->clearContents();
    table_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = FormulaTableModel::PreviewCells(rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            if (rows[r].verdict == RowVerdict::LeftOut)
                item->setForeground(Qt::darkRed);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    summary_->setText(model_.Summary() +
                      (model_.HasChanges() ? u"。按确定写入自定义公式文件；数据库中的公式不变。"_s
                                           : u"。没有要写入的公式。"_s));
    ok_->setEnabled(model_.HasChanges());
}

void FormulaImportDialog::accept() {
    if (const Status written = model_.Apply(); !written) {
        // Nothing was written. Where the file changed since the preview, the preview now shows
        // it as it is, and 确定 again writes that.
        QMessageBox::critical(this, u"错误"_s, written.error().Shown());
        if (model_.HasPreview())
            ShowRows();
        else
            QDialog::reject();
        return;
    }
    QDialog::accept();
}
