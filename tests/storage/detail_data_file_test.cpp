#include "storage/files/detail_data_file.h"

#include "common/number_text.h"
#include "common/text_codec.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

TDetailCalcData Segment(const QString& material, double scale) {
    TDetailCalcData d;
    d.D_管段长度_m = 50 * scale;
    d.D_本段汇水面积_ha = 0.1 / 3 * scale; // 15 digits do not hold it exactly
    d.D_转输汇水面积_ha = 0.25 * scale;
    d.D_重现期_y = 3;
    d.D_汇流时间_min = 10 + 1.0 / 7 * scale;
    d.D_管内时间_min = 0.83333333333333337;
    d.D_暴雨强度_lsha = 301.23456789012345;
    d.D_径流系数 = 0.65;
    d.D_平均径流系数 = 0.7125;
    d.D_单位流量lsha = 214.62962962962962;
    d.D_附加流量_ls = 1e-5; // written in exponent form
    d.D_设计流量_ls = 76.425123456789;
    d.D_管道材质 = material;
    d.D_坡度千分之 = 3;
    d.D_流速_ms = 1.0449;
    d.D_排水能力_ls = 2e15;
    d.D_管道坡降_m = 0.15;
    return d;
}

DetailFile Table() {
    DetailFile file;
    file.settings = {u"北京"_s, u"北京"_s, u"3"_s, u"10"_s, u"HDPE双壁波纹管"_s, true, u"3.0"_s};
    TDetailCalcData pipe = Segment(u"HDPE双壁波纹管"_s, 1);
    pipe.D_管径前缀 = u"DN"_s;
    pipe.D_管径mm = 300;
    pipe.D_内径mm = 290;
    file.segments.Append(pipe);
    TDetailCalcData ditch = Segment(u"梯形明沟"_s, 2);
    ditch.D_粗糙系数 = 0.013;
    ditch.D_沟底宽_m = 0.4;
    ditch.D_沟深度_m = 0.257;
    ditch.D_沟边坡系数 = 1.5;
    file.segments.Append(ditch);
    return file;
}

void ExpectSameTo15Digits(const SegmentList& a, const SegmentList& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        // The line of each record carries every field; equal lines mean equal records to the
        // 15 significant digits the file keeps, and equal texts.
        EXPECT_EQ(SegmentToLine(a[i]), SegmentToLine(b[i])) << i;
        EXPECT_NEAR(a[i].D_本段汇水面积_ha, b[i].D_本段汇水面积_ha,
                    std::abs(b[i].D_本段汇水面积_ha) * 1e-14);
    }
}

class DetailDataFileTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& name = u"data.txt"_s) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DetailDataFileTest, SaveAndLoadKeepEveryField) {
    const DetailFile table = Table();
    const QString path = dir.filePath(u"室外详算数据.txt"_s);
    ASSERT_FALSE(SaveDetailedData(path, table));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // GBK without a byte-order mark, CR LF after every line, 9 + n lines.
    EXPECT_TRUE(bytes.startsWith(ToGbk(u"室外详细计算文件，版本号1.20，Tessaly\r\n省=北京\r\n"_s)));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 11);
    const QStringList lines = SplitLines(DecodeText(bytes).text);
    EXPECT_EQ(lines[6], u"按内径计算=-1"_s);
    EXPECT_EQ(lines[9], u"1=50|0.0333333333333333|0.25|3|10.1428571428571|0.833333333333333|"
                        u"301.234567890123|0.65|0.7125|214.62962962963|1E-5|76.425123456789|"
                        u"HDPE双壁波纹管|0|0|0|0|DN|300|290|3|1.0449|2E15|0.15"_s);
    // A ditch has no prefix: two bars stand together.
    EXPECT_TRUE(lines[10].contains(u"|0.257|1.5||0|0|3|"_s)) << lines[10].toStdString();

    DetailFile loaded;
    ASSERT_FALSE(LoadDetailedData(path, loaded));
    ExpectSameTo15Digits(loaded.segments, table.segments);
    EXPECT_EQ(loaded.settings.province, u"北京"_s);
    EXPECT_EQ(loaded.settings.defaultMaterial, u"HDPE双壁波纹管"_s);
    EXPECT_TRUE(loaded.settings.byInner);
    // The edit texts come back as the window shows loaded values.
    EXPECT_EQ(loaded.settings.repeatYearText, u"3.00"_s);
    EXPECT_EQ(loaded.settings.t1Text, u"10.00"_s);
    EXPECT_EQ(loaded.settings.defaultSlopeText, u"3.000"_s);

    // Saved again, the loaded table gives the same bytes.
    ASSERT_FALSE(SaveDetailedData(path, loaded));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QByteArray second = again.readAll();
    EXPECT_EQ(second.mid(second.indexOf("\r\n1=")), bytes.mid(bytes.indexOf("\r\n1=")));
}

TEST_F(DetailDataFileTest, HostileTextsSurviveTheRoundTrip) {
    DetailFile table = Table();
    const QStringList materials = {u"a|b"_s, u"\"quoted\" pipe"_s, u"<&>"_s, u"x\"|\"y"_s,
                                   u"=|="_s};
    for (const QString& material : materials) {
        TDetailCalcData d = table.segments[0];
        d.D_管道材质 = material;
        d.D_管径前缀 = u"|"_s + material;
        table.segments.Append(d);
    }
    table.settings.defaultMaterial = u"<&>|\""_s;
    const QString path = dir.filePath(u"hostile.txt"_s);
    ASSERT_FALSE(SaveDetailedData(path, table));
    DetailFile loaded;
    ASSERT_FALSE(LoadDetailedData(path, loaded));
    ASSERT_EQ(loaded.segments.size(), table.segments.size());
    for (int i = 0; i < table.segments.size(); ++i) {
        EXPECT_EQ(loaded.segments[i].D_管道材质, table.segments[i].D_管道材质);
        EXPECT_EQ(loaded.segments[i].D_管径前缀, table.segments[i].D_管径前缀);
        EXPECT_EQ(loaded.segments[i].D_沟边坡系数, table.segments[i].D_沟边坡系数);
        EXPECT_EQ(loaded.segments[i].D_管径mm, table.segments[i].D_管径mm);
    }
    EXPECT_EQ(loaded.settings.defaultMaterial, table.settings.defaultMaterial);
}

TEST_F(DetailDataFileTest, ReadsUtf8AndUtf16Files) {
    const QString text = DetailFileText(Table());
    const QByteArray boms[] = {QByteArray(), QByteArray("\xEF\xBB\xBF")};
    for (const QByteArray& bom : boms) {
        DetailFile loaded;
        ASSERT_FALSE(ReadDetailedData(bom + text.toUtf8(), loaded));
        ExpectSameTo15Digits(loaded.segments, Table().segments);
    }
    DetailFile loaded;
    ASSERT_FALSE(ReadDetailedData(EncodeText(text, TextEncoding::Utf16LeBom), loaded));
    EXPECT_EQ(loaded.segments.size(), 2);
}

// A 1.10 file holds the grid columns 1 to 19, one per line, the first item being the header.
QStringList Columns110(bool withAddedFlow) {
    QStringList lines = {
        u"管段长度m,50.00,40.00,30.00"_s,
        u"本段面积ha,0.5000,0.3000,0.2000"_s,
        u"转输面积ha,0.0000,0.5000,0.8000"_s,
        u"重现期Y,3.0,3.0,3.0"_s,
        u"汇流时间min,10.00,10.83,"_s, // a blank computed cell: the grid left a zero blank
        u"管内时间min,0.83,0.67,"_s,
        u"暴雨强度L/s.ha,301.234,295.100,"_s,
        u"径流系数,0.600,0.900,0.500"_s,
        u"平均径流系数,0.600,0.713,"_s,
        u"单位流量L/s.ha,180.740,210.259,"_s,
        u"附加流量L/s,0.00,2.50,0.00"_s,
        u"设计流量L/s,90.37,170.71,"_s,
        u"管(沟)材质,钢管,\"矩形明沟 n=0.013\",\"梯形暗沟 n=0.015 m=1.50\""_s,
        u"管径|沟底宽(m),D88.9,0.40,0.60"_s,
        u"内径mm|沟W×H(m),80.9,0.40×0.25,"_s,
        u"坡度‰,3.00,2.00,2.50"_s,
        u"流速m/s,1.00,1.20,"_s,
        u"排水能力L/s,95.00,180.00,"_s,
        u"管道坡降m,0.15,0.08,0.08"_s};
    if (!withAddedFlow)
        lines.removeAt(10);
    return lines;
}

QByteArray LegacyFile(const QString& version, bool withAddedFlow) {
    QStringList lines = {u"室外详细计算文件，"_s + version, u"北京,北京"_s};
    lines += Columns110(withAddedFlow);
    return ToGbk(JoinLinesCrLf(lines));
}

void ExpectLegacyTable(const DetailFile& f, double addedFlow2) {
    ASSERT_EQ(f.segments.size(), 3);
    const TDetailCalcData& pipe = f.segments[0];
    EXPECT_EQ(pipe.D_管道材质, u"钢管"_s);
    EXPECT_EQ(pipe.D_管径前缀, u"D"_s); // the decimal point belongs to the size
    EXPECT_EQ(pipe.D_管径mm, 88.9);
    EXPECT_EQ(pipe.D_内径mm, 80.9);
    EXPECT_EQ(pipe.D_设计流量_ls, 90.37);
    EXPECT_EQ(pipe.D_单位流量lsha, 180.74);
    EXPECT_EQ(pipe.D_附加流量_ls, 0);
    const TDetailCalcData& rect = f.segments[1];
    EXPECT_EQ(rect.D_管道材质, u"矩形明沟"_s);
    EXPECT_EQ(rect.D_粗糙系数, 0.013);
    EXPECT_EQ(rect.D_沟底宽_m, 0.4);
    EXPECT_EQ(rect.D_沟深度_m, 0.25);
    EXPECT_EQ(rect.D_沟边坡系数, 0);
    EXPECT_TRUE(rect.D_管径前缀.isEmpty());
    EXPECT_EQ(rect.D_附加流量_ls, addedFlow2);
    EXPECT_EQ(rect.D_单位流量lsha, 210.259);
    EXPECT_EQ(rect.D_设计流量_ls, 170.71);
    const TDetailCalcData& trap = f.segments[2];
    EXPECT_EQ(trap.D_管道材质, u"梯形暗沟"_s);
    EXPECT_EQ(trap.D_粗糙系数, 0.015);
    EXPECT_EQ(trap.D_沟边坡系数, 1.5);
    EXPECT_EQ(trap.D_沟深度_m, 0);
    EXPECT_EQ(trap.D_汇流时间_min, 0);
    EXPECT_EQ(trap.D_坡度千分之, 2.5);
    EXPECT_EQ(f.settings.repeatYearText, u"3.00"_s);
    EXPECT_EQ(f.settings.t1Text, u"10.00"_s);
    EXPECT_EQ(f.settings.defaultSlopeText, u"3.000"_s);
    EXPECT_TRUE(f.settings.byInner);
    EXPECT_TRUE(f.settings.province.isEmpty());
    EXPECT_TRUE(f.settings.defaultMaterial.isEmpty());
}

TEST_F(DetailDataFileTest, Version110IsConverted) {
    DetailFile f;
    ASSERT_FALSE(ReadDetailedData(LegacyFile(u"版本号1.10"_s, true), f));
    ExpectLegacyTable(f, 2.5);
}

// A 1.00 file has no 附加流量 column: 单位流量 and 设计流量 must stay in their own fields.
TEST_F(DetailDataFileTest, Version100GetsAnEmptyAddedFlowColumn) {
    DetailFile f;
    ASSERT_FALSE(ReadDetailedData(LegacyFile(u"版本号1.00"_s, false), f));
    ExpectLegacyTable(f, 0);
}

TEST_F(DetailDataFileTest, EmptyTable) {
    DetailFile f = Table();
    f.segments.Clear();
    DetailFile loaded = Table();
    ASSERT_FALSE(ReadDetailedData(ToGbk(DetailFileText(f)), loaded));
    EXPECT_TRUE(loaded.segments.empty());
}

struct BadFileCase {
    const char* name;
    QString text;
    QString message;
};

QString Valid120() {
    return DetailFileText(Table());
}

QString Replaced(QString text, const QString& from, const QString& to) {
    return text.replace(from, to);
}

class BadDataFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadDataFileTest, RefusedWithTheTableKept) {
    const BadFileCase& c = GetParam();
    DetailFile table = Table();
    const QString before = DetailFileText(table);
    const std::optional<QString> error = ReadDetailedData(ToGbk(c.text), table);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, c.message);
    EXPECT_EQ(DetailFileText(table), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDataFileTest,
    ::testing::Values(
        BadFileCase{"NotADataFile", u"随便什么\r\n"_s, u"该文件不是室外详细计算数据文件！！"_s},
        BadFileCase{"Empty", u""_s, u"该文件不是室外详细计算数据文件！！"_s},
        BadFileCase{"UnknownVersion", u"室外详细计算文件，版本号2.00\r\n管段数=0\r\n"_s,
                    u"不认识这个版本的室外详细计算数据文件：“室外详细计算文件，版本号2.00”"_s},
        BadFileCase{"MissingCount", Replaced(Valid120(), u"管段数="_s, u"管段="_s),
                    u"数据文件缺少“管段数”一项"_s},
        BadFileCase{"MissingSegment", Replaced(Valid120(), u"\r\n2="_s, u"\r\n3="_s),
                    u"数据文件缺少“2”一项"_s},
        BadFileCase{"CountNotANumber", Replaced(Valid120(), u"管段数=2"_s, u"管段数=两"_s),
                    u"“管段数”的值“两”有误"_s},
        BadFileCase{"ByInnerNotABoolean",
                    Replaced(Valid120(), u"按内径计算=-1"_s, u"按内径计算=是"_s),
                    u"“按内径计算”的值“是”有误"_s},
        BadFileCase{"ShortLine", Replaced(Valid120(), u"|0.15\r\n2="_s, u"\r\n2="_s),
                    u"管段1：应有24项数据，只有23项"_s},
        BadFileCase{"FieldNotANumber", Replaced(Valid120(), u"1=50|"_s, u"1=5O|"_s),
                    u"管段1：第1项“5O”不是数字"_s},
        BadFileCase{"EmptyField", Replaced(Valid120(), u"1=50|"_s, u"1=|"_s),
                    u"管段1：第1项“”不是数字"_s},
        // The main window's inputs are numbers too; a text would be saved back as it came.
        BadFileCase{"ReturnPeriodNotANumber",
                    Replaced(Valid120(), u"重现期=3\r\n"_s, u"重现期=abc\r\n"_s),
                    u"“重现期”的值“abc”不是数字"_s},
        BadFileCase{"GroundTimeNotANumber",
                    Replaced(Valid120(), u"地面集水时间t1=10"_s, u"地面集水时间t1=1O"_s),
                    u"“地面集水时间t1”的值“1O”不是数字"_s},
        BadFileCase{"DefaultSlopeNotANumber",
                    Replaced(Valid120(), u"默认坡度=3.0"_s, u"默认坡度=3‰"_s),
                    u"“默认坡度”的值“3‰”不是数字"_s},
        // Would make the concentration time fall downstream.
        BadFileCase{"NegativeLength", Replaced(Valid120(), u"1=50|"_s, u"1=-50|"_s),
                    u"管段1：管段长度“-50”为负数，应不小于0"_s},
        BadFileCase{"NegativeArea", Replaced(Valid120(), u"2=100|"_s, u"2=100|-"_s),
                    u"管段2：本段汇水面积“-0.0666666666666667”为负数，应不小于0"_s},
        // A NUL would end the message where it is printed; it is shown instead.
        BadFileCase{"NulInAField", Replaced(Valid120(), u"1=50|"_s, u"1=5\0x|"_s),
                    u"管段1：第1项“5<U+0000>x”不是数字"_s},
        // A material holding a tab or a line break is no material a pipe file can name.
        BadFileCase{"TabInAMaterial",
                    Replaced(Valid120(), u"|HDPE双壁波纹管|"_s, u"|HDPE\t双壁波纹管|"_s),
                    u"管段1：管道材质“HDPE<U+0009>双壁波纹管”含有换行符或控制字符，"
                    u"管材名称中不能有这些字符"_s},
        BadFileCase{
            "NulInAMaterial", Replaced(Valid120(), u"|HDPE双壁波纹管|"_s, u"|HDPE\0|"_s),
            u"管段1：管道材质“HDPE<U+0000>”含有换行符或控制字符，管材名称中不能有这些字符"_s},
        BadFileCase{
            "TabInTheDefaultMaterial",
            Replaced(Valid120(), u"默认管道材质=HDPE双壁波纹管"_s, u"默认管道材质=HDPE\t管"_s),
            u"“默认管道材质”的值“HDPE<U+0009>管”含有换行符或控制字符，"
            u"管材名称中不能有这些字符"_s},
        BadFileCase{"Legacy110Short", u"室外详细计算文件，版本号1.10\r\n\r\n管段长度m,50\r\n"_s,
                    u"数据文件不完整：应有21行，只有3行"_s},
        BadFileCase{
            "Legacy110BadCell",
            JoinLinesCrLf(QStringList{u"室外详细计算文件，版本号1.10"_s, u""_s} + Columns110(true))
                .replace(u"50.00,40.00"_s, u"50.00,四十"_s),
            u"管段2：第1项“四十”不是数字"_s},
        BadFileCase{
            "Legacy110BadSize",
            JoinLinesCrLf(QStringList{u"室外详细计算文件，版本号1.10"_s, u""_s} + Columns110(true))
                .replace(u"D88.9"_s, u"D8.8.9"_s),
            u"管段1的管径“D8.8.9”有误"_s},
        BadFileCase{
            "Legacy110MissingItems",
            JoinLinesCrLf(QStringList{u"室外详细计算文件，版本号1.10"_s, u""_s} + Columns110(true))
                .replace(u"坡度‰,3.00,2.00,2.50"_s, u"坡度‰,3.00"_s),
            u"数据文件第18行应有3个管段的数据，只有1个"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A number no segment holds is named by its segment, field and range, in the ranges the network
// takes for the same quantity, and the table stays as it was: a length of 1e308 once reached the
// grid's formatting and aborted the command, an added flow of -200 lowered every flow below it.
TEST_F(DetailDataFileTest, NumbersOutsideTheirRangesAreRefusedByField) {
    using D = TDetailCalcData;
    const struct {
        int segment; // 0 the pipe, 1 the ditch
        double D::*field;
        double value;
        QString message;
    } cases[] = {
        {0, &D::D_管段长度_m, 1e308, u"管段1：管段长度“1E308”应在 0.01～100000 m 之间"_s},
        {0, &D::D_管段长度_m, 100001, u"管段1：管段长度“100001”应在 0.01～100000 m 之间"_s},
        {0, &D::D_本段汇水面积_ha, 1e308, u"管段1：本段汇水面积“1E308”应在 0～100000 ha 之间"_s},
        {0, &D::D_转输汇水面积_ha, -1, u"管段1：转输汇水面积“-1”应在 0～100000 ha 之间"_s},
        {0, &D::D_附加流量_ls, -200, u"管段1：附加流量“-200”应在 0～1000000 L/s 之间"_s},
        {0, &D::D_附加流量_ls, -1e308, u"管段1：附加流量“-1E308”应在 0～1000000 L/s 之间"_s},
        {0, &D::D_重现期_y, 1e308, u"管段1：重现期“1E308”应在 0.1～1000 年之间"_s},
        {0, &D::D_重现期_y, 0.01, u"管段1：重现期“0.01”应在 0.1～1000 年之间"_s},
        {0, &D::D_径流系数, 1.5, u"管段1：径流系数“1.5”应在 0.01～1 之间"_s},
        {0, &D::D_坡度千分之, -3, u"管段1：坡度“-3”应在 0.01～1000 ‰ 之间"_s},
        {0, &D::D_管径mm, 1e6, u"管段1：管径“1000000”应在 50～10000 mm 之间"_s},
        {0, &D::D_排水能力_ls, 1e300,
         u"管段1：排水能力“1E300”应在 0～10000000000000000 L/s 之间"_s},
        {0, &D::D_汇流时间_min, -5, u"管段1：汇流时间“-5”应在 0～100000 min 之间"_s},
        {1, &D::D_粗糙系数, 5, u"管段2：粗糙系数“5”应在 0.001～1 之间"_s},
        {1, &D::D_沟底宽_m, 1e308, u"管段2：沟底宽“1E308”应在 0.01～100 m 之间"_s},
        {1, &D::D_沟边坡系数, -1, u"管段2：边坡系数“-1”应在 0～100 之间"_s},
    };
    for (const auto& c : cases) {
        DetailFile bad = Table();
        bad.segments[c.segment].*c.field = c.value;
        DetailFile table = Table();
        EXPECT_EQ(ReadDetailedData(ToGbk(DetailFileText(bad)), table), c.message);
        EXPECT_EQ(DetailFileText(table), DetailFileText(Table())) << c.message.toStdString();
    }
    // A 0 the grid leaves blank is no value given; a pipe's row keeps a ditch's old section
    // unread.
    DetailFile blank = Table();
    blank.segments[0].D_管段长度_m = 0;
    blank.segments[0].D_坡度千分之 = 0;
    blank.segments[0].D_管径mm = 0;
    blank.segments[0].D_粗糙系数 = 5;
    DetailFile loaded;
    EXPECT_FALSE(ReadDetailedData(ToGbk(DetailFileText(blank)), loaded));

    // The settings as the window's fields take them.
    const struct {
        QString from, to, message;
    } settings[] = {
        {u"重现期=3"_s, u"重现期=1e308"_s, u"“重现期”的值“1e308”应在 0.1～1000 年之间"_s},
        {u"地面集水时间t1=10"_s, u"地面集水时间t1=0.001"_s,
         u"“地面集水时间t1”的值“0.001”应在 1～60 min 之间"_s},
        {u"默认坡度=3.0"_s, u"默认坡度=-3"_s, u"“默认坡度”的值“-3”应在 0.01～1000 ‰ 之间"_s},
    };
    for (const auto& c : settings) {
        const QString text = Replaced(Valid120(), c.from, c.to);
        ASSERT_NE(text, Valid120()) << c.from.toStdString();
        DetailFile table = Table();
        EXPECT_EQ(ReadDetailedData(ToGbk(text), table), c.message);
    }
}

// Only a regular file is read (an endless device would exhaust the memory, a FIFO without a
// writer would hang) and only a regular file or a new path is written.
TEST_F(DetailDataFileTest, UnreadableAndUnwritablePaths) {
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString error;
    } reads[] = {
        {dir.filePath(u"none.txt"_s), u"打开数据文件不成功：文件不存在"_s},
        {u"/dev/zero"_s, u"打开数据文件不成功：不是普通文件，不读取"_s},
        {fifo, u"打开数据文件不成功：不是普通文件，不读取"_s},
    };
    for (const auto& r : reads) {
        DetailFile f = Table();
        EXPECT_EQ(LoadDetailedData(r.path, f), r.error);
        EXPECT_EQ(DetailFileText(f), DetailFileText(Table()));
    }
    const std::optional<QString> saved =
        SaveDetailedData(dir.filePath(u"no/such/folder/x.txt"_s), Table());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->startsWith(u"保存数据文件不成功："_s)) << saved->toStdString();
    EXPECT_EQ(SaveDetailedData(fifo, Table()),
              u"保存数据文件不成功：不是普通文件（设备、管道等），不写入"_s);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

} // namespace
