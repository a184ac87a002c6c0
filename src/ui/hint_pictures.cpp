#include "ui/hint_pictures.h"

#include "ui/ui_fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 520;
const QString kSource = u"出处：《建筑给水排水设计标准》GB50015-2019"_s;
const QString kOutdoorSource = u"出处：《室外排水设计标准》GB 50014-2021"_s;

const QString kTable = u"<table border='1' cellspacing='0' cellpadding='4' "
                       u"style='border-color:#888;border-style:solid'>"_s;

// The return period of outdoor storm sewers: GB 50014-2021 clause 4.1.3 and its table, which
// replace the roof's table of GB 50015 in modes 3 and 4. Read in a text recognised from the
// printed standard, where six cells came out as "z,...._,3" and the like: "～" recognised as
// ",..._," and 2 as "z", as in its other tables (0.85～0.95 as "o. 85,..._,,0. 95"). GB 55027's
// table 3.3.2, quoted from its page, agrees on the 5～10 of 重要地区. 内涝 was recognised as 内滂.
QString OutdoorReturnPeriodHtml() {
    const char16_t* const rows[][5] = {
        {u"超大城市和特大城市", u"3～5", u"2～3", u"5～10", u"30～50"},
        {u"大城市", u"2～5", u"2～3", u"5～10", u"20～30"},
        {u"中等城市和小城市", u"2～3", u"2～3", u"3～5", u"10～20"},
    };
    QString html =
        u"<h3>雨水管渠设计重现期</h3>"
        u"<p><b>4.1.3</b> 雨水管渠的设计流量应根据雨水管渠设计重现期确定。雨水管渠设计重现期"
        u"应根据汇水地区性质、城镇类型、地形特点和气候特征等因素，经技术经济比较后按表4.1.3的"
        u"规定取值，并明确相应的设计降雨强度，且应符合下列规定：</p>"
        u"<p>1 人口密集、内涝易发且经济条件较好的城镇，应采用规定的设计重现期上限；<br>"
        u"2 新建地区应按规定的设计重现期执行，既有地区应结合海绵城市建设、地区改建、道路建设等"
        u"校核、更新雨水系统，并按规定设计重现期执行；<br>"
        u"3 同一雨水系统可采用不同的设计重现期；<br>"
        u"4 中心城区下穿立交道路的雨水管渠设计重现期应按表4.1.3中“中心城区地下通道和下沉式广场"
        u"等”的规定执行，非中心城区下穿立交道路的雨水管渠设计重现期不应小于10年，高架道路雨水"
        u"管渠设计重现期不应小于5年。</p>"
        u"<p align='center'>表4.1.3 雨水管渠设计重现期（年）</p>"_s +
        kTable +
        u"<tr><th>城镇类型＼城区类型</th><th>中心城区</th><th>非中心城区</th>"
        u"<th>中心城区的重要地区</th><th>中心城区地下通道和下沉式广场等</th></tr>"_s;
    for (const auto& row : rows) {
        html += u"<tr><td>"_s + QString::fromUtf16(row[0]) + u"</td>"_s;
        for (int c = 1; c < 5; ++c)
            html += u"<td align='center'>"_s + QString::fromUtf16(row[c]) + u"</td>"_s;
        html += u"</tr>"_s;
    }
    return html +
           u"</table>"
           u"<p>注：1 表中所列设计重现期适用于采用年最大值法确定的暴雨强度公式。<br>"
           u"2 雨水管渠按重力流、满管流计算。<br>"
           u"3 超大城市指城区常住人口在1000万人以上的城市；特大城市指城区常住人口在500万人以上"
           u"1000万人以下的城市；大城市指城区常住人口在100万人以上500万人以下的城市；中等城市指"
           u"城区常住人口在50万人以上100万人以下的城市；小城市指城区常住人口在50万人以下的城市"
           u"（以上包括本数，以下不包括本数）。</p>"_s;
}

// The text of a picture as simple HTML: headings, paragraphs and ruled tables lay out the same
// on every platform through QTextDocument.
QString Html(int tag, HintPlace place) {
    const QString& table = kTable;
    if (tag == 1 && place == HintPlace::Outdoor)
        return OutdoorReturnPeriodHtml();
    switch (tag) {
    case 1:
        return u"<h3>设计重现期</h3>"
               u"<p><b>5.2.4</b> 屋面雨水排水管道工程设计重现期应根据建筑物的重要程度、气象特征等"
               u"因素确定，各种屋面雨水排水管道工程的设计重现期不宜小于表5.2.4中的规定值。</p>"
               u"<p align='center'>表5.2.4 各类建筑屋面雨水排水管道工程的设计重现期(a)</p>"_s +
               table +
               u"<tr><td>一般性建筑物屋面</td><td align='center'>5</td></tr>"
               u"<tr><td>重要公共建筑屋面</td><td align='center'>≥10</td></tr></table>"
               u"<p>注：工业厂房屋面雨水排水管道工程设计重现期应根据生产工艺、重要程度等因素"
               u"确定。</p>"
               u"<p><b>5.2.5</b> 一般建筑的总排水能力不应小于10a重现期的雨水量；重要公共建筑、"
               u"高层建筑的总排水能力不应小于50a重现期的雨水量。</p>"
               u"<p>小区各种汇水区域的设计重现期：见标准表5.3.12。</p>"_s;
    case 2:
        return u"<h3>设计降雨历时</h3>"
               u"<p><b>5.2.3</b> 屋面雨水排水设计降雨历时应按5min计算。</p>"
               u"<p>小区雨水管道的设计降雨历时：见标准式5.3.11，t = t<sub>1</sub> + "
               u"t<sub>2</sub>（t<sub>1</sub>为地面集水时间）。</p>"_s;
    case 3:
        return u"<h3>流量校正系数k</h3>"
               u"<p>K流量校正系数：当坡度大于2.5%的斜屋面或采用内檐沟集水时，取1.5；其它，取1。"
               u"</p>"_s;
    case 4:
        return u"<h3>汇水面积</h3>"
               u"<p><b>5.2.7</b> 屋面的汇水面积应按屋面水平投影面积计算，高出裙房屋面的毗邻侧墙，"
               u"应附加其最大受雨面正投影的1/2计算，窗井、贴近高层建筑外墙的地下汽车库出入口坡道"
               u"应附加其高出部分侧墙面积的1/2。</p>"
               u"<p>小区汇水面积：见标准第5.3.14条。</p>"_s;
    case 5:
        return u"<h3>径流系数</h3>"
               u"<p><b>5.2.6</b> 屋面的雨水径流系数可取1.00，当采用屋面绿化时，应按绿化面积和相关"
               u"规范选取径流系数。</p>"
               u"<p>小区各种地面的径流系数：见标准表5.3.13。</p>"_s;
    case 6:
        return u"<h3>管道数量n</h3>"
               u"<p>汇水面积均分排出的干管数量，如果只有一根管道，输入数字 1。</p>"_s;
    case 7:
        return u"<h3>最小管径和横管最小设计坡度</h3>"
               u"<p><b>5.2.38</b> 建筑雨水管道的最小管径和横管的最小设计坡度，宜按表5.2.38确定。"
               u"</p>"
               u"<p align='center'>表5.2.38 建筑雨水管道的最小管径和横管的最小设计坡度</p>"_s +
               table +
               u"<tr><th rowspan='2'>管别</th><th rowspan='2'>最小管径(mm)</th>"
               u"<th colspan='2'>横管最小设计坡度</th></tr>"
               u"<tr><th>铸铁管、钢管</th><th>塑料管</th></tr>"
               u"<tr><td>建筑外墙雨落水管</td><td align='center'>75(75)</td>"
               u"<td align='center'>—</td><td align='center'>—</td></tr>"
               u"<tr><td>雨水排水立管</td><td align='center'>100(110)</td>"
               u"<td align='center'>—</td><td align='center'>—</td></tr>"
               u"<tr><td>重力流排水悬吊管、埋地管</td><td align='center'>100(110)</td>"
               u"<td align='center'>0.01</td><td align='center'>0.005</td></tr>"
               u"<tr><td>满管压力流屋面排水悬吊支管</td><td align='center'>50(50)</td>"
               u"<td align='center'>0.00</td><td align='center'>0.00</td></tr>"
               u"<tr><td>雨水排出管</td><td align='center'>100(110)</td>"
               u"<td align='center'>0.01</td><td align='center'>0.005</td></tr></table>"
               u"<p>注：表中铸铁管管径为公称直径，括号内数据为塑料管外径。</p>"
               u"<p><b>5.3.16</b> 小区雨水管道宜按满管重力流设计，管内流速不宜小于0.75m/s。"
               u"小区雨水管道的最小管径和最小设计坡度：见标准第5.3.17条。</p>"_s;
    case 8:
        return u"<h3>管道材质</h3>"
               u"<p><b>5.2.39</b> 雨水排水管材选用应符合下列规定：1 重力流雨水排水系统当采用外排水"
               u"时，可选用建筑排水塑料管；当采用内排水雨水系统时，宜采用承压塑料管、金属管或涂塑"
               u"钢管等管材。（其余各款见标准原文）</p>"
               u"<p>小区雨水管道的管材：见标准第5.3.9条。</p>"_s;
    case 9:
        return u"<h3>边坡系数</h3>"
               u"<p>边坡系数m=B/H：沟壁的水平投影宽B与沟深H之比。</p>"
               u"<p>边坡写作1:m时，m = 1/k（k为边坡的坡率H/B）。</p>"_s;
    default:
        return {};
    }
}

bool QuotesTheStandard(int tag) {
    return tag != 3 && tag != 6 && tag != 9;
}

// A trapezoidal ditch in section: bottom width b, depth H, the run B of one side wall.
void DrawDitchSketch(QPainter& p, const QRect& area) {
    const QFont font = UiPixelFont(14);
    p.setFont(font);
    const int depth = 90, run = 70, bottom = 140;
    const int x0 = area.left() + (area.width() - (bottom + 2 * run)) / 2;
    const int yTop = area.top() + 20, yBottom = yTop + depth;
    QPainterPath ground;
    ground.moveTo(x0 - 30, yTop);
    ground.lineTo(x0, yTop);
    ground.lineTo(x0 + run, yBottom);
    ground.lineTo(x0 + run + bottom, yBottom);
    ground.lineTo(x0 + 2 * run + bottom, yTop);
    ground.lineTo(x0 + 2 * run + bottom + 30, yTop);
    QPainterPath water;
    water.moveTo(x0 + run * 0.3, yTop + depth * 0.3);
    water.lineTo(x0 + run, yBottom);
    water.lineTo(x0 + run + bottom, yBottom);
    water.lineTo(x0 + run + bottom + run * 0.7, yTop + depth * 0.3);
    water.closeSubpath();
    p.fillPath(water, QColor(0xcf, 0xe6, 0xf8));
    p.setPen(QPen(Qt::black, 2));
    p.drawPath(ground);
    p.setPen(QPen(QColor(0x20, 0x50, 0xa0), 1, Qt::DashLine));
    // B: the horizontal run of the right wall; H: the depth.
    const int xr = x0 + run + bottom;
    p.drawLine(xr, yBottom, xr, yTop);
    p.drawLine(xr, yTop, xr + run, yTop);
    p.setPen(QColor(0x20, 0x50, 0xa0));
    p.drawText(QRect(xr, yTop - 20, run, 18), Qt::AlignCenter, u"B"_s);
    p.drawText(QRect(xr - 24, yTop, 20, depth), Qt::AlignCenter, u"H"_s);
    p.drawText(QRect(x0 + run, yBottom + 2, bottom, 18), Qt::AlignCenter, u"沟底宽 b"_s);
    p.drawText(QRect(xr + run / 2 + 8, yTop + depth / 2 - 9, 60, 18), Qt::AlignLeft, u"1:m"_s);
}

} // namespace

QString HintPictureHtml(int tag, HintPlace place) {
    QString html = Html(tag, place);
    if (QuotesTheStandard(tag))
        html += u"<p style='color:#555'>"_s +
                (tag == 1 && place == HintPlace::Outdoor ? kOutdoorSource : kSource) + u"</p>"_s;
    return html;
}

QImage RenderHintPicture(int tag, HintPlace place, qreal devicePixelRatio) {
    QTextDocument doc;
    doc.setDefaultFont(UiPixelFont(14));
    doc.setDocumentMargin(14);
    doc.setHtml(HintPictureHtml(tag, place));
    doc.setTextWidth(kWidth);
    const int sketchHeight = tag == 9 ? 150 : 0;
    const int height = int(doc.size().height()) + sketchHeight;

    QImage image(QSize(kWidth, height) * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    doc.drawContents(&p);
    if (sketchHeight)
        DrawDitchSketch(p, QRect(0, int(doc.size().height()), kWidth, sketchHeight));
    p.end();
    return image;
}
