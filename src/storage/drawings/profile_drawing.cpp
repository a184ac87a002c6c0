#include "storage/drawings/profile_drawing.h"

#include "common/text_codec.h"
#include "common/visible_text.h"
#include "storage/drawings/svg_text.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringEncoder>
#include <QSvgGenerator>

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QColor kFlagged(0xC0, 0x00, 0x00);

// Line widths on paper (mm) after the usual drawing practice: the designed pipe bold, the ground
// and the manholes medium, the ruler and the band fine.
double LineWidth(ProfileLayer layer) {
    switch (layer) {
    case ProfileLayer::Crown:
    case ProfileLayer::Invert:
        return 0.5;
    case ProfileLayer::Ground:
    case ProfileLayer::Manhole:
        return 0.35;
    case ProfileLayer::Ruler:
    case ProfileLayer::Band:
    case ProfileLayer::Text:
        break;
    }
    return 0.18;
}

// Texts are set at a large pixel size and scaled down: a pixel size is whole, and a drawing's
// 3 mm would round badly. Its em is the text height, so that a CJK character is as wide as the
// layout reckons.
constexpr int kFontPixels = 100;

QFont DrawingFont() {
    QFont font(u"WenQuanYi Micro Hei"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    return font;
}

bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

Error NoGui() {
    return Error::Message(u"绘制纵断面图需要图形界面环境（QGuiApplication）"_s);
}

} // namespace

void PaintProfile(QPainter& painter, const ProfileDrawing& drawing) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto paper = [&](QPointF p) { return QPointF(p.x(), drawing.height_mm - p.y()); };
    for (const ProfileLine& l : drawing.lines) {
        QPen pen(l.flagged ? kFlagged : QColor(Qt::black), LineWidth(l.layer));
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        QPolygonF polyline;
        for (const QPointF& p : l.points)
            polyline << paper(p);
        painter.drawPolyline(polyline);
    }
    const QFont font = DrawingFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const ProfileText& t : drawing.texts) {
        painter.setPen(t.flagged ? kFlagged : QColor(Qt::black));
        // An id may hold a line break or a control character, which no drawing may carry: the
        // SVG's XML cannot hold most of them at all.
        const QString shown = VisibleText(t.text);
        const double width = metrics.horizontalAdvance(shown);
        const double x = t.anchor == TextAnchor::Left     ? 0
                         : t.anchor == TextAnchor::Centre ? -width / 2
                                                          : -width;
        painter.save();
        painter.translate(paper(t.at));
        painter.rotate(-t.angle_deg);
        painter.scale(t.height_mm / kFontPixels, t.height_mm / kFontPixels);
        painter.drawText(QPointF(x, metrics.capHeight() / 2), shown);
        painter.restore();
    }
    painter.restore();
}

namespace {

QString DrawingTitle(const NetworkProfile& profile) {
    return VisibleText(
        u"雨水管道纵断面图 %1～%2"_s.arg(profile.manholes.first().id, profile.manholes.last().id));
}

} // namespace

Result<QByteArray> ProfileSvg(const NetworkProfile& profile, const ProfileSettings& settings) {
    const Result<ProfileDrawing> drawing = LayOutProfile(profile, settings);
    if (!drawing.ok())
        return drawing.error();
    if (!HaveGui())
        return NoGui();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Ten units a millimetre for the size the file states; the painter draws in millimetres.
    svg.setResolution(254);
    svg.setSize(
        QSize(int(std::ceil(drawing->width_mm * 10)), int(std::ceil(drawing->height_mm * 10))));
    svg.setViewBox(QRectF(0, 0, drawing->width_mm, drawing->height_mm));
    svg.setTitle(QString::fromUtf16(kSvgTitleStandIn));
    QPainter painter;
    if (!painter.begin(&svg))
        return Error::Message(u"无法生成 SVG 图形"_s);
    PaintProfile(painter, *drawing);
    painter.end();
    const std::optional<QByteArray> finished = FinishSvg(buffer.data(), DrawingTitle(profile));
    if (!finished)
        return Error::Message(u"无法生成 SVG 图形"_s);
    return *finished;
}

Result<QByteArray> ProfilePdf(const NetworkProfile& profile, const ProfileSettings& settings) {
    const Result<ProfileDrawing> drawing = LayOutProfile(profile, settings);
    if (!drawing.ok())
        return drawing.error();
    if (!HaveGui())
        return NoGui();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(u"澜衡雨强通"_s);
    pdf.setTitle(DrawingTitle(profile));
    // One page the size of the drawing, so that it prints at its scales.
    pdf.setPageSize(QPageSize(QSizeF(drawing->width_mm, drawing->height_mm), QPageSize::Millimeter,
                              QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setResolution(1200);
    QPainter painter;
    if (!painter.begin(&pdf))
        return Error::Message(u"无法生成 PDF 文件"_s);
    painter.scale(pdf.resolution() / 25.4, pdf.resolution() / 25.4);
    PaintProfile(painter, *drawing);
    painter.end();
    return buffer.data();
}

namespace {

// dxflib writes through a DL_WriterA, which owns a file stream; this one keeps the text in
// memory instead, so that the file is written whole or not at all like every other file, and
// writes numbers the same way whatever the locale.
class DxfText final : public DL_WriterA {
public:
    DxfText() : DL_WriterA("", DL_Codes::AC1015) {}

    void dxfReal(int gc, double value) const override {
        std::array<char, 400> digits{};
        const auto [end, fault] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                                std::chars_format::fixed);
        std::string text = fault == std::errc() ? std::string(digits.data(), end) : "0.0";
        if (text.find('.') == std::string::npos)
            text += ".0";
        dxfString(gc, text);
    }
    void dxfInt(int gc, int value) const override { dxfString(gc, std::to_string(value)); }
    void dxfHex(int gc, int value) const override {
        dxfString(gc, QByteArray::number(value, 16).toUpper().toStdString());
    }
    void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value)); }
    void dxfString(int gc, const std::string& value) const override {
        std::array<char, 8> code{};
        std::snprintf(code.data(), code.size(), "%3d", gc);
        bytes_.append(code.data()).append("\r\n").append(value.c_str()).append("\r\n");
    }

    const QByteArray& Bytes() const { return bytes_; }

private:
    mutable QByteArray bytes_;
};

// A text as the drawing carries it: in its code page, ANSI_936 (GBK), as Chinese CAD programs
// write it; a character GBK lacks as \U+XXXX; a % as %%% so that it is not read as the start of
// a control code (%%c, %%d, %%p). A line break or a control character would end the group's value
// and let the rest of the text stand as group codes and entities of its own, so it comes as
// \U+FFFD (�), as does a character beyond the four hex digits of \U+.
std::string DxfString(const QString& text) {
    std::string out;
    QStringEncoder gbk("GB18030");
    for (const char32_t c : VisibleText(text).toUcs4()) {
        if (c == U'%') {
            out += "%%%";
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            continue;
        }
        // GB18030's one- and two-byte codes are GBK; its four-byte ones are not.
        const QByteArray bytes = gbk.encode(QString::fromUcs4(&c, 1));
        if (c >= 0x80 && bytes.size() == 2)
            out += bytes.toStdString();
        else
            out += QString::asprintf("\\U+%04X", c <= 0xFFFF ? unsigned(c) : 0xFFFDu).toStdString();
    }
    return out;
}

// Colours (AutoCAD's index) and line weights (1/100 mm) of the layers; a CAD user restyles them
// by layer, since every entity draws ByLayer unless it is flagged.
struct DxfLayer {
    ProfileLayer layer;
    int colour;
    int weight;
};
constexpr DxfLayer kDxfLayers[] = {
    {ProfileLayer::Ground, 3, 35},  {ProfileLayer::Crown, 4, 50}, {ProfileLayer::Invert, 5, 50},
    {ProfileLayer::Manhole, 2, 35}, {ProfileLayer::Ruler, 7, 18}, {ProfileLayer::Band, 7, 18},
    {ProfileLayer::Text, 7, 18},
};
constexpr int kDxfRed = 1;

// A text style of SHX fonts: dxflib's own writes a TrueType style and no big font. Its handle,
// for what refers to it.
unsigned long WriteShxStyle(const DL_WriterA& dw, const std::string& name, const std::string& font,
                            const std::string& bigFont, double height) {
    dw.dxfString(0, "STYLE");
    const unsigned long handle = dw.handle();
    dw.dxfString(100, "AcDbSymbolTableRecord");
    dw.dxfString(100, "AcDbTextStyleTableRecord");
    dw.dxfString(2, name);
    dw.dxfInt(70, 0);
    dw.dxfReal(40, 0.0); // not fixed: each text has its own height
    dw.dxfReal(41, 1.0);
    dw.dxfReal(50, 0.0);
    dw.dxfInt(71, 0);
    dw.dxfReal(42, height);
    dw.dxfString(3, font);
    dw.dxfString(4, bigFont);
    return handle;
}

// The table of dimension styles, as dxflib's writeDimStyle writes it, but naming the text style
// by the handle it has: dxflib names the handle of a style only its own writeStyle wrote, and
// otherwise whatever its member happened to hold, so that each run wrote another invalid handle.
void WriteDimStyles(const DL_WriterA& dw, unsigned long textStyle) {
    dw.dxfString(0, "TABLE");
    dw.dxfString(2, "DIMSTYLE");
    dw.dxfHex(5, 0xA);
    dw.dxfString(100, "AcDbSymbolTable");
    dw.dxfInt(70, 1);
    dw.dxfString(100, "AcDbDimStyleTable");
    dw.dxfInt(71, 0);
    dw.dxfString(0, "DIMSTYLE");
    dw.dxfHex(105, 0x27);
    dw.dxfString(100, "AcDbSymbolTableRecord");
    dw.dxfString(100, "AcDbDimStyleTableRecord");
    dw.dxfString(2, "Standard");
    dw.dxfReal(41, 2.5);   // arrow size
    dw.dxfReal(42, 0.625); // extension line offset
    dw.dxfReal(43, 3.75);  // dimension line spacing
    dw.dxfReal(44, 0.625); // extension line extension
    dw.dxfInt(70, 0);
    dw.dxfInt(73, 0);
    dw.dxfInt(74, 0);
    dw.dxfInt(77, 1);
    dw.dxfInt(78, 8);
    dw.dxfReal(140, 2.5); // text height
    dw.dxfReal(141, 2.5);
    dw.dxfReal(143, 0.03937007874016);
    dw.dxfReal(147, 0.625); // gap around the text
    dw.dxfInt(171, 3);
    dw.dxfInt(172, 1);
    dw.dxfInt(271, 2);
    dw.dxfInt(272, 2);
    dw.dxfInt(274, 3);
    dw.dxfInt(278, 44);
    dw.dxfInt(283, 0);
    dw.dxfInt(284, 8);
    dw.dxfHex(340, int(textStyle));
    dw.dxfString(0, "ENDTAB");
}
constexpr int kByLayer = 256;
const std::string kTextStyle = "HZ";

} // namespace

// The DXF is drawn in millimetres of paper, as the SVG and PDF are: a profile has two scales, so
// no single unit of the site is true in it anyway, and in paper millimetres the texts have their
// drawing-standard heights, the sheet drops into a title block at 1:1 and plots at 1:1, and the
// scales stand in the title for whoever measures. The layer names are Chinese, as Chinese drawings
// name their layers, in the drawing's code page. The text style uses the national standard's SHX
// fonts for engineering drawings.
Result<QByteArray> ProfileDxf(const NetworkProfile& profile, const ProfileSettings& settings) {
    const Result<ProfileDrawing> drawing = LayOutProfile(profile, settings);
    if (!drawing.ok())
        return drawing.error();
    DL_Dxf dxf;
    DxfText dw;
    dxf.writeHeader(dw);
    dw.dxfString(9, "$INSUNITS");
    dw.dxfInt(70, 4); // millimetres
    dw.dxfString(9, "$DWGCODEPAGE");
    dw.dxfString(3, "ANSI_936");
    dw.dxfString(9, "$EXTMIN");
    dw.coord(10, 0, 0);
    dw.dxfString(9, "$EXTMAX");
    dw.coord(10, drawing->width_mm, drawing->height_mm);
    dw.sectionEnd();

    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();
    dw.tableLayers(1 + int(std::size(kDxfLayers)));
    dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 7, 25, "CONTINUOUS", 1.0));
    for (const DxfLayer& l : kDxfLayers)
        dxf.writeLayer(dw, DL_LayerData(DxfString(ProfileLayerName(l.layer)), 0),
                       DL_Attributes("", l.colour, l.weight, "CONTINUOUS", 1.0));
    dw.tableEnd();
    dw.tableStyle(2);
    const unsigned long standardStyle = WriteShxStyle(dw, "Standard", "txt.shx", "", 2.5);
    WriteShxStyle(dw, kTextStyle, "gbenor.shx", "gbcbig.shx", settings.textHeight_mm);
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    WriteDimStyles(dw, standardStyle);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();

    dw.sectionBlocks();
    dxf.writeBlock(dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Model_Space");
    dxf.writeBlock(dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Paper_Space");
    dxf.writeBlock(dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Paper_Space0");
    dw.sectionEnd();

    dw.sectionEntities();
    const auto attributes = [](ProfileLayer layer, bool flagged) {
        return DL_Attributes(DxfString(ProfileLayerName(layer)), flagged ? kDxfRed : kByLayer, -1,
                             "BYLAYER", 1.0);
    };
    for (const ProfileLine& l : drawing->lines) {
        const DL_Attributes a = attributes(l.layer, l.flagged);
        if (l.points.size() == 2) {
            const QPointF p = l.points[0], q = l.points[1];
            dxf.writeLine(dw, DL_LineData(p.x(), p.y(), 0, q.x(), q.y(), 0), a);
            continue;
        }
        dxf.writePolyline(dw, DL_PolylineData(int(l.points.size()), 0, 0, 0), a);
        for (const QPointF& p : l.points)
            dxf.writeVertex(dw, DL_VertexData(p.x(), p.y(), 0, 0));
        dxf.writePolylineEnd(dw);
    }
    for (const ProfileText& t : drawing->texts) {
        const int horizontal = t.anchor == TextAnchor::Left     ? 0
                               : t.anchor == TextAnchor::Centre ? 1
                                                                : 2;
        dxf.writeText(dw,
                      DL_TextData(t.at.x(), t.at.y(), 0, t.at.x(), t.at.y(), 0, t.height_mm, 1.0, 0,
                                  horizontal, 2, DxfString(t.text), kTextStyle,
                                  t.angle_deg * M_PI / 180),
                      attributes(ProfileLayer::Text, t.flagged));
    }
    dw.sectionEnd();
    dxf.writeObjects(dw);
    dxf.writeObjectsEnd(dw);
    dw.dxfEOF();
    return dw.Bytes();
}

namespace {

Status Write(const QString& path, const Result<QByteArray>& bytes) {
    if (!bytes.ok())
        return bytes.error();
    QString why;
    if (!WriteFileAtomically(path, *bytes, &why))
        return Error::Of(ErrorCode::ProfileDrawingUnwritable, QString(), {path, why});
    return Status();
}

} // namespace

Status WriteProfileSvg(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings) {
    return Write(path, ProfileSvg(profile, settings));
}

Status WriteProfilePdf(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings) {
    return Write(path, ProfilePdf(profile, settings));
}

Status WriteProfileDxf(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings) {
    return Write(path, ProfileDxf(profile, settings));
}
