// The ids of a profile drawing as the SVG writes them: whatever they hold, the file is
// well-formed XML of the generator's own elements, and its title is the ids' visible text. The
// input is UTF-8, or UTF-16 (lone surrogates and all) after a first byte 0x01; "|" parts it into
// the first manhole's id, the second's, the outfall's and the pipe's, which the flagged pipe's
// note repeats.
#include "common/visible_text.h"
#include "fuzz_support.h"
#include "storage/drawings/profile_drawing.h"

#include <QGuiApplication>
#include <QSet>
#include <QXmlStreamReader>

namespace {

NetworkProfile Profile(const QStringList& ids) {
    NetworkProfile p;
    for (int i = 0; i < 3; ++i) {
        ProfileManhole m;
        m.id = ids.value(i, QStringLiteral("M%1").arg(i));
        m.station_m = 40.0 * i;
        m.ground_m = 10.0 - 0.2 * i;
        if (i > 0)
            m.invertIn_m = 8.6 - 0.2 * i;
        if (i < 2)
            m.invertOut_m = 8.6 - 0.2 * i;
        m.outfall = i == 2;
        p.manholes << m;
    }
    for (int i = 0; i < 2; ++i) {
        ProfilePipe pipe;
        pipe.id = ids.value(3, QStringLiteral("P")) + QString::number(i);
        pipe.size = QStringLiteral("DN400");
        pipe.slope_permille = 5;
        pipe.length_m = 40;
        pipe.invertUp_m = 8.6 - 0.2 * i;
        pipe.invertDown_m = 8.4 - 0.2 * i;
        pipe.crownUp_m = pipe.invertUp_m + 0.4;
        pipe.crownDown_m = pipe.invertDown_m + 0.4;
        pipe.flags << ids.value(3);
        p.pipes << pipe;
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    // The texts are measured in a system font, which needs an application: one for each input,
    // since one left to the exit would leave the font configuration behind it as a leak.
    static int argc = 1;
    static char name[] = "fuzz_svg_text";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    const QString text = size > 0 && data[0] == 0x01
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1),
                                                  qsizetype((size - 1) / 2))
                             : FuzzText(data, size);
    const NetworkProfile profile = Profile(text.split(u'|'));
    const Result<QByteArray> svg = ProfileSvg(profile, ProfileSettings());
    if (!svg)
        return 0; // a drawing too large for any paper
    static const QSet<QString> kGenerated{
        QStringLiteral("svg"),  QStringLiteral("title"),    QStringLiteral("desc"),
        QStringLiteral("defs"), QStringLiteral("g"),        QStringLiteral("path"),
        QStringLiteral("text"), QStringLiteral("polyline"), QStringLiteral("polygon")};
    QXmlStreamReader xml(*svg);
    QString title;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (!kGenerated.contains(xml.name().toString()))
            __builtin_trap();
        if (xml.name() == QStringLiteral("title"))
            title = xml.readElementText();
    }
    if (xml.hasError())
        __builtin_trap();
    const QString wanted =
        VisibleText(QStringLiteral("雨水管道纵断面图 %1～%2")
                        .arg(profile.manholes.first().id, profile.manholes.last().id));
    if (title != wanted)
        __builtin_trap();
    return 0;
}
