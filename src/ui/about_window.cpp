#include "ui/about_window.h"

#include "ui/ui_fonts.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormAbout::TFormAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      Label_Version(new QLabel(this)), Label_FormulaNum(new QLabel(this)),
      Label_LastUpdateDate(new QLabel(this)), LinkLabel1(new QLabel(this)) {
    setObjectName(u"TFormAbout"_s);
    setWindowTitle(u"关于"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* group = new QGroupBox(this);
    auto* lines = new QVBoxLayout(group);
    auto* product = new QLabel(u"澜衡雨强通"_s, group);
    QFont bold = UiFont(12);
    bold.setBold(true);
    product->setFont(bold);
    lines->addWidget(product);
    for (QLabel* label : {Label_Version, Label_FormulaNum, Label_LastUpdateDate, LinkLabel1})
        lines->addWidget(label);
    for (QLabel* label : group->findChildren<QLabel*>())
        label->setAlignment(Qt::AlignCenter);
    Label_Version->setObjectName(u"Label_Version"_s);
    Label_FormulaNum->setObjectName(u"Label_FormulaNum"_s);
    Label_LastUpdateDate->setObjectName(u"Label_LastUpdateDate"_s);
    LinkLabel1->setObjectName(u"LinkLabel1"_s);
    LinkLabel1->setTextFormat(Qt::RichText);
    connect(LinkLabel1, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(u"确定"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"ButtonOK"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 0, Qt::AlignCenter);
    setMinimumSize(249, 160);
}

void TFormAbout::Fill(const QString& version, const QString& formulaCount,
                      const QString& lastUpdate, const QString& webSite) {
    Label_Version->setText(u"版本：Ver%1"_s.arg(version));
    Label_FormulaNum->setText(u"公式总数：%1"_s.arg(formulaCount));
    Label_LastUpdateDate->setText(u"最后更新：%1"_s.arg(lastUpdate));
    LinkLabel1->setText(u"<a href=\"%1\">%1</a>"_s.arg(webSite.toHtmlEscaped()));
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.left() + (frame.width() - width()) / 2,
             frame.top() + (frame.height() - height()) / 2);
    }
}

void TFormAbout::ShowAbout(const QString& version, const QString& formulaCount,
                           const QString& lastUpdate, const QString& webSite) {
    Fill(version, formulaCount, lastUpdate, webSite);
    exec();
}
