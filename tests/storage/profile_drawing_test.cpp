#include "storage/drawings/profile_drawing.h"
#include "storage/drawings/svg_text.h"

#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

ProfileManhole Manhole(const QString& id, double station, double ground, std::optional<double> in,
                       std::optional<double> out) {
    ProfileManhole m;
    m.id = id;
    m.station_m = station;
    m.ground_m = ground;
    m.invertIn_m = in;
    m.invertOut_m = out;
    m.outfall = !out;
    return m;
}

ProfilePipe Pipe(const QString& id, const QString& size, double slope, double length, double up,
                 double down, double inner) {
    ProfilePipe p;
    p.id = id;
    p.size = size;
    p.slope_permille = slope;
    p.length_m = length;
    p.invertUp_m = up;
    p.invertDown_m = down;
    p.crownUp_m = up + inner;
    p.crownDown_m = down + inner;
    return p;
}

// Y1 → Y2 → O1, a drop at Y2, the second pipe flagged.
NetworkProfile SmallProfile() {
    NetworkProfile p;
    p.manholes = {Manhole(u"Y1"_s, 0, 10.2, {}, 8.9), Manhole(u"Y2"_s, 50, 9.85, 8.7, 8.6),
                  Manhole(u"O1"_s, 110, 9.5, 8.42, {})};
    p.pipes = {Pipe(u"P1"_s, u"DN400"_s, 4, 50, 8.9, 8.7, 0.4),
               Pipe(u"P2"_s, u"DN500"_s, 3, 60, 8.6, 8.42, 0.5)};
    p.pipes[1].flags << u"下端覆土 0.58 m 小于最小覆土 0.7 m"_s;
    return p;
}

using Writer = Status (*)(const QString&, const NetworkProfile&, const ProfileSettings&);

class ProfileDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_storage";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app_ = new QGuiApplication(argc, argv);
    }
    // The application takes the font configuration down with it; left alive, the leak checker
    // counts fontconfig's state as lost.
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    static inline QGuiApplication* app_ = nullptr;

    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProfileDrawingTest, DxfReadsBackWithItsLayersAndTheGroundAtTheScales) {
    ProfileSettings settings;
    settings.horizontalScale = 500;
    const NetworkProfile profile = SmallProfile();
    ASSERT_TRUE(WriteProfileDxf(Path(u"p.dxf"_s), profile, settings).ok());
    const ProfileDrawing drawing = *LayOutProfile(profile, settings);

    QProcess python;
    python.start(QStringLiteral(RAINDESK_PYTHON3),
                 {QStringLiteral(RAINDESK_READ_DXF), Path(u"p.dxf"_s)});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject dxf = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(dxf[u"units"_s].toInt(), 4); // millimetres
    // Every text in the style of the drawing standard's fonts, the Chinese from the big font.
    EXPECT_EQ(dxf[u"styles"_s][u"HZ"_s].toArray(), (QJsonArray{u"gbenor.shx"_s, u"gbcbig.shx"_s}));
    // The dimension style names a text style of the drawing, not whatever a handle left unset held.
    EXPECT_EQ(dxf[u"dimstyles"_s][u"Standard"_s].toString(), u"Standard"_s);
    const QJsonObject layers = dxf[u"layers"_s].toObject();
    for (const QString& name :
         {u"地面线"_s, u"管顶线"_s, u"管底线"_s, u"检查井"_s, u"标尺"_s, u"数据栏"_s, u"文字"_s})
        EXPECT_TRUE(layers.contains(name)) << name.toStdString();

    const QJsonArray ground = layers[u"地面线"_s][u"lines"_s].toArray();
    ASSERT_EQ(ground.size(), 1);
    const QJsonArray vertices = ground[0].toArray();
    ASSERT_EQ(vertices.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ProfileManhole& m = profile.manholes[i];
        EXPECT_NEAR(vertices[i][0].toDouble(), drawing.stationZero_mm + m.station_m * 2, 1e-6);
        EXPECT_NEAR(vertices[i][1].toDouble(),
                    drawing.bandTop_mm + (m.ground_m - drawing.datum_m) * 10, 1e-6);
    }
    EXPECT_EQ(layers[u"管底线"_s][u"lines"_s].toArray().size(), 2);
    EXPECT_EQ(layers[u"检查井"_s][u"lines"_s].toArray().size(), 3);

    // The texts come back in Chinese, upright in the band where they stand at a station.
    QMap<QString, double> rotation;
    for (const QJsonValue t : layers[u"文字"_s][u"texts"_s].toArray())
        if (t[u"style"_s].toString() == u"HZ"_s)
            rotation.insert(t[u"text"_s].toString(), t[u"rotation"_s].toDouble());
    for (const QString& text : {u"设计地面标高(m)"_s, u"Y2"_s, u"8.700"_s, u"8.600"_s, u"DN500"_s,
                                u"3.00‰"_s, u"60.00"_s, u"1.25"_s})
        EXPECT_TRUE(rotation.contains(text)) << text.toStdString();
    EXPECT_DOUBLE_EQ(rotation.value(u"8.700"_s), 90);
    EXPECT_DOUBLE_EQ(rotation.value(u"DN500"_s), 0);
}

TEST_F(ProfileDrawingTest, SvgAndPdfAreWholeDocumentsAtTheDrawingsSize) {
    const NetworkProfile profile = SmallProfile();
    const ProfileDrawing drawing = *LayOutProfile(profile, ProfileSettings());
    ASSERT_TRUE(WriteProfileSvg(Path(u"p.svg"_s), profile, ProfileSettings()).ok());
    ASSERT_TRUE(WriteProfilePdf(Path(u"p.pdf"_s), profile, ProfileSettings()).ok());

    QXmlStreamReader svg(ReadAll(Path(u"p.svg"_s)));
    QString texts; // a painter writes a run of each script as a text of its own
    QString width;
    while (!svg.atEnd()) {
        svg.readNext();
        if (svg.isStartElement() && svg.name() == u"svg"_s)
            width = svg.attributes().value(u"width"_s).toString();
        if (svg.isStartElement() && svg.name() == u"text"_s)
            texts += svg.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    for (const QString& id : {u"Y1"_s, u"Y2"_s, u"O1"_s, u"管内底标高(m)"_s})
        EXPECT_TRUE(texts.contains(id)) << id.toStdString();
    ASSERT_TRUE(width.endsWith(u"mm"_s)) << width.toStdString();
    EXPECT_NEAR(width.chopped(2).toDouble(), drawing.width_mm, 0.1);

    const QByteArray pdf = ReadAll(Path(u"p.pdf"_s));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const QRegularExpressionMatch box =
        QRegularExpression(uR"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"_s)
            .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), drawing.width_mm / 25.4 * 72, 1);
    EXPECT_NEAR(box.captured(2).toDouble(), drawing.height_mm / 25.4 * 72, 1);
}

TEST_F(ProfileDrawingTest, AFailedWriteIsNamedAndLosesNothing) {
    const std::pair<const char*, Writer> writers[] = {
        {"svg", WriteProfileSvg}, {"pdf", WriteProfilePdf}, {"dxf", WriteProfileDxf}};
    ProfileSettings bad;
    bad.verticalScale = 0;
    for (const auto& [suffix, write] : writers) {
        SCOPED_TRACE(suffix);
        const QString missing = Path(u"no/such/folder/p."_s + QLatin1String(suffix));
        const Status unwritable = write(missing, SmallProfile(), ProfileSettings());
        ASSERT_FALSE(unwritable.ok());
        EXPECT_EQ(unwritable.error().code, ErrorCode::ProfileDrawingUnwritable);
        EXPECT_EQ(unwritable.error().args.value(0), missing);

        const QString kept = Path(u"kept."_s + QLatin1String(suffix));
        WriteAll(kept, "the drawing before");
        const Status refused = write(kept, SmallProfile(), bad);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, ErrorCode::ProfileSettingInvalid);
        EXPECT_EQ(ReadAll(kept), "the drawing before");
    }
}

// Ids a hostile or careless file can carry, each through every drawing file: the SVG stays
// well-formed XML without an element of the id's, the DXF reads back in a CAD reader with every
// text in place, the PDF is whole. A character that no drawing may carry (a line break, a
// control character, a separator) comes as U+FFFD, everything else as it is.
TEST_F(ProfileDrawingTest, HostileIdsStayTextInEveryDrawing) {
    const QChar nul(u'\0');
    const struct {
        const char* name;
        QString id;
        QString shown;
    } cases[] = {
        {"ampersand", u"A&B"_s, u"A&B"_s},
        {"script", u"<script>alert(1)</script>"_s, u"<script>alert(1)</script>"_s},
        {"cdata end", u"Y]]>\"'"_s, u"Y]]>\"'"_s},
        {"nul", u"A"_s + nul + u"B"_s, u"A\uFFFDB"_s},
        {"newline", u"A\n  0\nEOF\r\nB"_s, u"A\uFFFD  0\uFFFDEOF\uFFFD\uFFFDB"_s},
        {"tab and escape", u"A\t\x1b[2JB"_s, u"A\uFFFD\uFFFD[2JB"_s},
        {"C1", u"A\u0085B\u009b"_s, u"A\uFFFDB\uFFFD"_s},
        {"line separator", u"A\u2028B\u2029"_s, u"A\uFFFDB\uFFFD"_s},
        {"lone surrogate", u"A"_s + QChar(0xD800) + u"B"_s, u"A\uFFFDB"_s},
        {"noncharacter", u"A\uFFFEB"_s, u"A\uFFFDB"_s},
        {"long", QString(2000, u'W'), QString(2000, u'W')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkProfile profile = SmallProfile();
        profile.manholes[1].id = c.id;
        profile.pipes[1].id = c.id; // flagged, so it stands in the note as well
        const ProfileDrawing drawing = *LayOutProfile(profile, ProfileSettings());
        ASSERT_TRUE(WriteProfileSvg(Path(u"h.svg"_s), profile, ProfileSettings()).ok());
        ASSERT_TRUE(WriteProfilePdf(Path(u"h.pdf"_s), profile, ProfileSettings()).ok());
        ASSERT_TRUE(WriteProfileDxf(Path(u"h.dxf"_s), profile, ProfileSettings()).ok());

        QXmlStreamReader svg(ReadAll(Path(u"h.svg"_s)));
        QString texts, title;
        QStringList elements;
        while (!svg.atEnd()) {
            svg.readNext();
            if (!svg.isStartElement())
                continue;
            elements << svg.name().toString();
            if (svg.name() == u"text"_s)
                texts += svg.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (svg.name() == u"title"_s)
                title = svg.readElementText();
        }
        ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
        for (const QString& element : {u"script"_s, u"alert"_s})
            EXPECT_FALSE(elements.contains(element)) << element.toStdString();
        EXPECT_EQ(title, u"雨水管道纵断面图 Y1～O1"_s);
        EXPECT_TRUE(texts.contains(c.shown));
        EXPECT_TRUE(texts.contains(u"管段 "_s + c.shown + u"："_s));
        EXPECT_TRUE(ReadAll(Path(u"h.pdf"_s)).trimmed().endsWith("%%EOF"));

        QProcess python;
        python.start(QStringLiteral(RAINDESK_PYTHON3),
                     {QStringLiteral(RAINDESK_READ_DXF), Path(u"h.dxf"_s)});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject dxf = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QStringList dxfTexts;
        for (const QJsonValue t : dxf[u"layers"_s][u"文字"_s][u"texts"_s].toArray())
            dxfTexts << t[u"text"_s].toString();
        // No text ended early and let the rest stand as entities of their own.
        EXPECT_EQ(dxfTexts.size(), drawing.texts.size());
        EXPECT_TRUE(dxfTexts.contains(c.shown));
        EXPECT_TRUE(dxfTexts.contains(u"管段 "_s + c.shown + u"："_s + profile.pipes[1].flags[0]));
    }
}

// What the curves and storm charts write through Qt's generator: a place's name in the title and
// in a drawn text (a legend, the chart's title) holding markup, NUL, an escape and a separator
// still gives well-formed XML with no element of the name's, the title whole but for U+FFFD.
TEST_F(ProfileDrawingTest, AGeneratedSvgIsFinishedWellFormedWhateverItsTexts) {
    const QString place = u"北京</title><script>x</script>&"_s + QChar(u'\0') + u"\x1b\u2028末"_s;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setTitle(QString::fromUtf16(kSvgTitleStandIn));
    {
        QPainter painter(&generator);
        painter.drawText(QPointF(10, 10), place);
    }
    ASSERT_FALSE(FinishSvg("<svg><title>other</title></svg>", place).has_value());
    const std::optional<QByteArray> svg = FinishSvg(buffer.data(), place + u" 暴雨强度曲线"_s);
    ASSERT_TRUE(svg.has_value());
    QXmlStreamReader xml(*svg);
    QString title;
    QStringList elements;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        elements << xml.name().toString();
        if (xml.name() == u"title"_s)
            title = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_FALSE(elements.contains(u"script"_s));
    EXPECT_EQ(title, u"北京</title><script>x</script>&\uFFFD\uFFFD\uFFFD末 暴雨强度曲线"_s);
}
