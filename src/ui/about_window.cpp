#include "ui/about_window.h"

#include "common/build_config.h"
#include "ui/screen_fit.h"
#include "ui_about_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kIconPath = u":/about/src/ui/raindesk.svg"_s;
const QString kLicensePath = u":/about/LICENSE"_s;
constexpr int kIconSize = 64;

// Drawn by Qt SVG itself, so that the icon shows without the image or icon plugins.
QPixmap ProgramIcon(qreal pixelRatio) {
    QPixmap pixmap(QSize(kIconSize, kIconSize) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(kIconPath);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, kIconSize, kIconSize));
    return pixmap;
}

} // namespace

TFormAbout::TFormAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFormAbout>()) {
    ui_->setupUi(this);
    const QPixmap icon = ProgramIcon(devicePixelRatio());
    ui_->Label_Icon->setPixmap(icon);
    setWindowIcon(icon);
    ui_->Label_Copyright->setText(
        u"版权所有 © %1"_s.arg(QString::fromUtf8(BuildConfig::kCopyright)));
    ui_->Memo_License->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->Memo_License->setMinimumHeight(ui_->Memo_License->fontMetrics().lineSpacing() * 16);
    connect(ui_->LinkLabel1, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    connect(ui_->Button_License, &QPushButton::toggled, this, &TFormAbout::ShowLicenseText);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::Fill(const QString& version, const QString& formulaCount,
                      const QString& lastUpdate, const QString& webSite) {
    ui_->Label_Version->setText(u"版本：Ver%1"_s.arg(version));
    ui_->Label_FormulaNum->setText(u"公式总数：%1"_s.arg(formulaCount));
    ui_->Label_LastUpdateDate->setText(u"最后更新：%1"_s.arg(lastUpdate));
    ui_->LinkLabel1->setText(u"<a href=\"%1\">%1</a>"_s.arg(webSite.toHtmlEscaped()));
    FitContents();
}

void TFormAbout::ShowAbout(const QString& version, const QString& formulaCount,
                           const QString& lastUpdate, const QString& webSite) {
    Fill(version, formulaCount, lastUpdate, webSite);
    exec();
}

void TFormAbout::ShowLicenseText(bool shown) {
    if (shown && ui_->Memo_License->document()->isEmpty()) {
        QFile file(kLicensePath);
        if (file.open(QIODevice::ReadOnly))
            ui_->Memo_License->setPlainText(QString::fromUtf8(file.readAll()));
    }
    ui_->Memo_License->setVisible(shown);
    FitContents();
    if (shown)
        ui_->ScrollBox->ensureWidgetVisible(ui_->Memo_License);
}

void TFormAbout::FitContents() {
    // The texts wrap at about 24 Chinese characters; the window is as tall as they then are,
    // around the scrolling part, and FitToScreen shrinks it to the screen where they are taller.
    // The licence's full text, when shown, has its 80 columns across.
    QWidget* contents = ui_->ScrollContents;
    int width = qMax(contents->minimumSizeHint().width(), 24 * fontMetrics().height());
    if (ui_->Memo_License->isVisibleTo(this)) {
        const QPlainTextEdit* text = ui_->Memo_License;
        width =
            qMax(width, text->fontMetrics().horizontalAdvance(QString(80, u'M')) +
                            2 * text->frameWidth() + 2 * int(text->document()->documentMargin()) +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text));
    }
    const int height = contents->hasHeightForWidth() ? contents->heightForWidth(width)
                                                     : contents->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui_->ScrollBox);
    resize(QSize(width + bar, height + layout()->spacing() + ui_->ButtonOK->sizeHint().height())
               .grownBy(margins)
               .expandedTo(minimumSizeHint()));
    QRect placed = geometry();
    placed.moveCenter(parentWidget() ? parentWidget()->geometry().center()
                                     : screen()->availableGeometry().center());
    move(pos() + placed.topLeft() - geometry().topLeft());
    FitToScreen(this);
}
