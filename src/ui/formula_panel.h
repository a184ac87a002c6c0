#pragma once

#include "engine/formula/formula_object.h"

#include <QWidget>

// PanelFormula: the current formula as a small typeset fraction, or one caption (a table value,
// "没有对应的公式") when the formula parts are hidden.
class FormulaPanel : public QWidget {
    Q_OBJECT
public:
    explicit FormulaPanel(QWidget* parent = nullptr);
    void Show(const FormulaPanelTexts& texts, bool formulaVisible, const QString& caption);
    // 编辑公式 and 删除公式 of the context menu act on the selected formula, when there is one.
    void SetFormulaEditing(bool modify, bool remove);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A save entry of the context menu: 1 BMP, 2 JPG, 3 PNG.
    void savePictureRequested(int fileType);
    void modifyRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FormulaPanelTexts texts_;
    bool formulaVisible_ = true;
    QString caption_;
    bool modifyEnabled_ = false;
    bool deleteEnabled_ = false;
};
