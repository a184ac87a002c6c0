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
    for (int r = 0; r < model.Rows().size(); ++r) {
        const QStringList cells = FormulaTableModel::PreviewCells(model.Rows()[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            if (model.Rows()[r].verdict == RowVerdict::LeftOut)
                item->setForeground(Qt::darkRed);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    layout->addWidget(table_);
    summary_ =
        new QLabel(model.Summary() + (model.HasChanges()
                                          ? u"。按确定写入自定义公式文件；数据库中的公式不变。"_s
                                          : u"。没有要写入的公式。"_s),
                   this);
    summary_->setObjectName(u"summary"_s);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(u"确定"_s);
    ok_->setEnabled(model.HasChanges());
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 420);
}

void FormulaImportDialog::accept() {
    if (const Status written = model_.Apply(); !written) {
        // Nothing was written; the preview no longer holds, so the window goes.
        QMessageBox::critical(this, u"错误"_s, written.error().Shown());
        QDialog::reject();
        return;
    }
    QDialog::accept();
}
