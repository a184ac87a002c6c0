#include "ui/formula_picture.h"

#include "common/text_codec.h"
#include "ui/ui_fonts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".png"};
} // namespace

QImage RenderFormulaImage(const FormulaPanelTexts& texts) {
    // Measured on an image so the metrics are those of the picture (96 dpi), not of a screen.
    QImage probe(1, 1, QImage::Format_RGB888);
    const QFont big = UiFont(20);
    const QFont small = UiFont(16);
    const QFontMetrics fmBig(big, &probe);
    const QFontMetrics fmSmall(small, &probe);

    const int wTop = fmBig.horizontalAdvance(texts.numerator);
    const int w1 = fmBig.horizontalAdvance(texts.denominator);
    const int w2 = fmSmall.horizontalAdvance(texts.exponent);
    const int wBottom = w1 + w2;
    const int W = wTop > wBottom ? wTop : wBottom;
    const QString left = texts.symbol + u' ';
    const QString right = u' ' + texts.unit;
    const int wL = fmBig.horizontalAdvance(left);
    const int wR = fmBig.horizontalAdvance(right);
    const int h = fmBig.height(); // every text at 20 pt is one line of this height
    const int H = h + h + 8;

    QImage image(wL + W + wR + 8, H, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    const auto draw = [&p](const QFont& font, int x, int y, const QString& text) {
        p.setFont(font);
        p.drawText(x, y + QFontMetrics(font, p.device()).ascent(), text);
    };
    draw(big, 4, (H - h) / 2, left);
    draw(big, wL + (W - wTop) / 2 + 4, (H / 2 - h) / 2, texts.numerator);
    const int x0 = wL + (W - wBottom) / 2 + 4;
    const int y0 = (H / 2 + h) / 2 + 2;
    draw(big, x0, y0, texts.denominator);
    draw(small, x0 + w1, y0, texts.exponent); // same top: the smaller exponent stands raised
    draw(big, wL + W + 4, (H - h) / 2, right);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(wL + 4, H / 2, wL + W + 4, H / 2);
    p.end();
    return image;
}

bool SaveFormulaPicture(const QImage& image, const QString& path, QString* error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = suffix == u"bmp"_s   ? "BMP"
                         : suffix == u"jpg"_s ? "JPG"
                         : suffix == u"png"_s ? "PNG"
                                              : nullptr;
    if (!format)
        return true;
    // Drawn in memory and written as every file of the program is: whole or not at all, and
    // only over a regular file.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    if (!image.save(&file, format, suffix == u"jpg"_s ? 90 : -1)) {
        if (error)
            *error = u"无法写入图片 "_s + path;
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

QStringList FormulaPictureFilters() {
    return {u"位图文件 (*.bmp)"_s, u"JPG文件 (*.jpg)"_s, u"PNG文件 (*.png)"_s};
}

QString ForcePictureExtension(const QString& path, int fileType) {
    const QString extension = QString::fromUtf16(kExtensions[qBound(1, fileType, 3) - 1]);
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString dir = path.left(path.size() - name.size());
    return dir + base + extension;
}
