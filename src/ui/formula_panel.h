#pragma once

#include "formula/formula_object.h"

#include <QWidget>

// PanelFormula: the current formula as a small typeset fraction, or one caption (a table value,
// "没有对应的公式") when the formula parts are hidden.
class FormulaPanel : public QWidget {
    Q_OBJECT
public:
    explicit FormulaPanel(QWidget* parent = nullptr);
    void Show(const FormulaPanelTexts& texts, bool formulaVisible, const QString& caption);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A save entry of the context menu: 1 BMP, 2 JPG, 3 PNG.
    void savePictureRequested(int fileType);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FormulaPanelTexts texts_;
    bool formulaVisible_ = true;
    QString caption_;
};
