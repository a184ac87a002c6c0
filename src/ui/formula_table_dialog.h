#pragma once

#include <QDialog>

class FormulaTableModel;
class QLabel;
class QPushButton;
class QTableWidget;

// The preview of 导入公式表: each row of the table with what it becomes (添加, 修改, 不导入) and
// why. 确定 writes the file; 取消, or closing the window, writes nothing.
class FormulaImportDialog : public QDialog {
    Q_OBJECT
public:
    // The model holds a preview already.
    FormulaImportDialog(FormulaTableModel& model, const QString& fileName, QWidget* parent);

    QTableWidget* Table() const { return table_; }
    QPushButton* OkButton() const { return ok_; }

    // 确定: writes, and closes unless the writing failed (the message is shown; where the file
    // changed since the preview, the window stays with the preview of the file as it is now).
    void accept() override;

private:
    void ShowRows();

    FormulaTableModel& model_;
    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* ok_;
};
