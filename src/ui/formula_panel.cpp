#include "ui/formula_panel.h"

#include "ui/ui_fonts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kDesignHeight = 49;
} // namespace

FormulaPanel::FormulaPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(u"PanelFormula"_s);
    setFixedHeight(kDesignHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormulaPanel::Show(const FormulaPanelTexts& texts, bool formulaVisible,
                        const QString& caption) {
    texts_ = texts;
    formulaVisible_ = formulaVisible;
    caption_ = caption;
    update();
}

QSize FormulaPanel::sizeHint() const {
    return {253, kDesignHeight};
}
QSize FormulaPanel::minimumSizeHint() const {
    return {120, kDesignHeight};
}

void FormulaPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().text().color());
    if (!formulaVisible_) {
        p.setFont(UiPixelFont(14));
        p.drawText(rect(), Qt::AlignCenter, caption_);
        return;
    }
    const QFont main = UiPixelFont(14);
    const QFont exponentFont = UiPixelFont(11);
    const QFontMetrics fm(main);
    const QFontMetrics fe(exponentFont);

    // Symbol and unit at the sides, vertically centred, 2 px apart from the middle part.
    const int symbolWidth = fm.horizontalAdvance(texts_.symbol);
    const int unitWidth = fm.horizontalAdvance(texts_.unit);
    p.setFont(main);
    p.drawText(QRect(0, 0, symbolWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, texts_.symbol);
    p.drawText(QRect(width() - unitWidth, 0, unitWidth, height()),
               Qt::AlignVCenter | Qt::AlignRight, texts_.unit);

    const QRect mid(symbolWidth + 2 + 1, 0, width() - symbolWidth - unitWidth - 4 - 2, height());
    const int topHeight = height() / 2 - 1;
    p.drawText(QRect(mid.left(), 0, mid.width(), topHeight), Qt::AlignCenter, texts_.numerator);
    p.setPen(QPen(palette().text().color(), 1));
    p.drawLine(mid.left(), topHeight + 1, mid.right(), topHeight + 1);

    // The denominator with its exponent is centred as one under the numerator; the exponent
    // keeps the top of the lower line, so it stands raised.
    const int w1 = fm.horizontalAdvance(texts_.denominator);
    const int w2 = fe.horizontalAdvance(texts_.exponent);
    const int x = mid.left() + (mid.width() - (w1 + w2)) / 2;
    const int lowerTop = topHeight + 2;
    const int lowerHeight = height() - lowerTop;
    p.drawText(QRect(x, lowerTop, w1, lowerHeight), Qt::AlignVCenter | Qt::AlignLeft,
               texts_.denominator);
    p.setFont(exponentFont);
    p.drawText(QRect(x + w1, lowerTop, w2 + 2, lowerHeight), Qt::AlignTop | Qt::AlignLeft,
               texts_.exponent);
}

void FormulaPanel::SetFormulaEditing(bool modify, bool remove) {
    modifyEnabled_ = modify;
    deleteEnabled_ = remove;
}

void FormulaPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const QString captions[] = {u"保存公式图片(BMP格式)"_s, u"保存公式图片(JPG格式)"_s,
                                u"保存公式图片(PNG格式)"_s};
    for (int tag = 1; tag <= 3; ++tag)
        connect(menu.addAction(captions[tag - 1]), &QAction::triggered, this,
                [this, tag] { Q_EMIT savePictureRequested(tag); });
    menu.addSeparator();
    QAction* modify = menu.addAction(u"编辑公式"_s);
    modify->setEnabled(modifyEnabled_);
    connect(modify, &QAction::triggered, this, &FormulaPanel::modifyRequested);
    QAction* Menu_DelCurrentFormula = menu.addAction(u"删除公式"_s);
    Menu_DelCurrentFormula->setEnabled(deleteEnabled_);
    connect(Menu_DelCurrentFormula, &QAction::triggered, this, &FormulaPanel::deleteRequested);
    menu.exec(event->globalPos());
}
