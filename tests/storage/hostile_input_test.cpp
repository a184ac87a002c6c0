#include "common/text_codec.h"
#include "common/text_metric.h"
#include "common/visible_text.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/network/network_table.h"
#include "engine/report/report_writer.h"
#include "storage/books/network_book.h"
#include "storage/files/detail_data_file.h"
#include "storage/files/network_file.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"
#include "support/qstring_print.h"
#include "support/read_sheet.h"
#include "support/roof_fixture.h"
#include "support/test_formula_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Numbers a hostile or careless user types, each refused at its field with the field's message
// instead of giving a negative flow, a pipe for no rain or an unreadable text for the evaluator.
TEST(HostileInputTest, NumbersWithoutPhysicalMeaningAreRefusedAtTheirField) {
    struct Case {
        CalcMode mode;
        const char16_t* material;
        QString CalcInputTexts::*field;
        const char16_t* text;
        const char16_t* label; // nullptr: accepted
    };
    const CalcMode roof = CalcMode::RoofMultiDrain;
    const CalcMode outdoor = CalcMode::OutdoorEstimate;
    const Case cases[] = {
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"-5", u"[汇水面积F]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"1e308", u"[汇水面积F]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"100000000", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"-0.9", u"[综合径流系数ψ]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"1.5", u"[综合径流系数ψ]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"1", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowK, u"-1.5", u"[流量校正系数k]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::pipeCount, u"-2", u"[管道数量]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::pipeCount, u"0.5", u"[管道数量]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::slope, u"-10", u"[排出管坡度(‰)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::slope, u"1e15", u"[排出管坡度(‰)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::suspendedSlope, u"-3", u"[悬吊管坡度]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"1e-5", u"[重现期P]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"100000", u"[重现期P]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"0.5", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"1e-5", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"-5", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"1e15", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"120", nullptr},
        {outdoor, u"梯形明沟", &CalcInputTexts::ditchWidth, u"-5", u"[明沟宽度]"},
        {outdoor, u"矩形暗沟", &CalcInputTexts::roughness, u"-0.013", u"[暗沟粗糙系数]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::sideSlope, u"-1", u"[边坡系数]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::slope, u"-5", u"[沟渠坡度(‰)]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::ditchWidth, u"0.4", nullptr},
    };
    for (const Case& c : cases) {
        const QString material = QString::fromUtf16(c.material);
        CalcInputTexts texts = ModeDefaultTexts(c.mode);
        texts.*c.field = QString::fromUtf16(c.text);
        TAllData record;
        const auto refusal = ReadCalcInputTexts(texts, c.mode, material, u"北京"_s,
                                                CaptionsFor(c.mode, material), record);
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        if (!c.label) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        // Each of these reads as a number, so the message says what the field accepts.
        const QString message = refusal->Message();
        EXPECT_TRUE(
            message.startsWith(u"出错："_s + QString::fromUtf16(c.label) + u"数值有误，应在 "_s) &&
            message.endsWith(u"之间，请检查！"_s))
            << message.toStdString();
    }
}

// A formula that gives no usable rain, or cannot be evaluated, stops the calculation with a
// message that names the formula and the fault; no pipe is sized for it.
TEST(HostileInputTest, FormulasWithoutAUsableIntensityFailWithTheirReason) {
    TestFormulaDb db;
    db.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"110|160"_s, u"103.6|152"_s, u"dn"_s, 0.01);
    db.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
    FormulaDatabase& open = db.Open();
    const FormulaStore store(open);
    const PipeCatalogue pipes(PipeSources{&open, QString()});
    struct Case {
        const char16_t *a1, *c, *b, *n;
        const char16_t* error;
    };
    const Case cases[] = {
        // (t+b)^n with b = -5 at t = 5 divides by zero, which the evaluator takes as 0.
        {u"2001", u"0.811", u"-5", u"1",
         u"暴雨强度的计算结果为 0，不是正数，请检查公式的参数和重现期、降雨历时"},
        {u"-2001", u"0.811", u"8", u"0.711",
         u"暴雨强度的计算结果为 -448.015160140705，不是正数，请检查公式的参数和重现期、降雨历时"},
        {u"2001", u"0.811", u"8", u"",
         u"公式“自定义”无法计算（q=2001(1+0.811lgP)/(t+8)^ (L/s.ha)）：参数n为空"},
        {u"2001", u"0.811", u"8", u"-0.7",
         u"公式“自定义”无法计算（q=2001(1+0.811lgP)/(t+8)^-0.7 "
         u"(L/s.ha)）：表达式不完整：运算符、数值与括号"
         u"不配对"},
    };
    for (const Case& c : cases) {
        CityFormulaList formulas;
        auto f = StyleOneFormula(QString::fromUtf16(c.a1), QString::fromUtf16(c.c),
                                 QString::fromUtf16(c.b), QString::fromUtf16(c.n));
        f->id = u"50001"_s;
        f->A_title = u"自定义"_s;
        formulas.push_back(std::move(f));
        CalcInputs inputs;
        inputs.mode = CalcMode::RoofSingleDrain;
        inputs.record = BeijingRoofRecord();
        inputs.formulas = &formulas;
        inputs.picked = formulas.front().get();
        const CalcResult r = Calculate(inputs, store, *pipes.Current());
        SCOPED_TRACE(QString::fromUtf16(c.n).toStdString());
        EXPECT_EQ(r.outcome, CalcOutcome::Failed);
        EXPECT_EQ(r.error, QString::fromUtf16(c.error));
        EXPECT_FALSE(r.sized);
    }
}

// A number as wide as its report column still leaves a space before the next column.
TEST(HostileInputTest, AVeryLongNumberKeepsTheGapBetweenColumns) {
    TestFormulaDb db;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"pipes.ini"_s);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(file,
                                    ToGbk(u"[巨管]\r\nDiamter=1234567890123\r\n"
                                          u"InnerDiamter=1234567890123\r\nPrefix=dn\r\n"
                                          u"CrudeRadio=0.01\r\nPipeType=塑料管\r\n"_s),
                                    &error));
    FormulaDatabase& open = db.Open();
    const FormulaStore store(open);
    const PipeCatalogue pipes(PipeSources{&open, file});
    CityFormulaList formulas;
    formulas.push_back(StyleOneFormula(u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s));
    CalcInputs inputs;
    inputs.mode = CalcMode::OutdoorEstimate;
    TAllData& d = inputs.record;
    d = BeijingRoofRecord();
    d.A_降雨历时 = 20;
    d.A_综合径流系数 = 0.65;
    d.A_横管坡度 = 5;
    d.A_管道材质 = u"巨管"_s;
    inputs.formulas = &formulas;
    inputs.picked = formulas.front().get();
    const CalcResult r = Calculate(inputs, store, *pipes.Current());
    ASSERT_EQ(r.outcome, CalcOutcome::Completed) << r.error.toStdString();
    const QString report = WriteCalcReport(r, TerminalTextMetric()).text;
    EXPECT_TRUE(report.contains(u"最小管径 = dn1234567890123 排水能力 = "_s))
        << report.toStdString();
}

// A network file is read as the data file is: a FIFO without a writer would hang, an endless
// device or a link to one would exhaust the memory, a file beyond the design files' size is no
// network. Each is refused before it is read, with the data file's reason.
TEST(HostileInputTest, ANetworkFileIsReadOnlyFromARegularFileOfBoundedSize) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo.json"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath(u"zero.json"_s);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, zeroLink));
    const QString folder = dir.filePath(u"folder.json"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    // Sparse: the size is what the reader measures, and nothing is written.
    const QString large = dir.filePath(u"large.json"_s);
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kLargestDesignFile + 1));
    }
    const QString notRegular = u"不是普通文件，不读取"_s;
    const struct {
        QString path;
        QString why;
    } cases[] = {
        {fifo, notRegular},
        {u"/dev/zero"_s, notRegular},
        {u"/dev/urandom"_s, notRegular},
        {zeroLink, notRegular},
        {folder, notRegular},
        {large, u"文件大于64 MB，不读取"_s},
        {dir.filePath(u"none.json"_s), u"文件不存在"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Result<NetworkFile> read = ReadNetworkFile(c.path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ErrorCode::NetworkFileUnreadable);
        EXPECT_EQ(read.error().Text(), u"无法读取管网文件 %1：%2"_s.arg(c.path, c.why));
        DetailFile data;
        EXPECT_EQ(LoadDetailedData(c.path, data), u"打开数据文件不成功："_s + c.why);
    }
}

// Ids a hostile or careless file can carry, through the hydraulic table that the text table, the
// CSV and the window show and through the network's book: no text of the table holds a line
// break, a tab or a control character (each comes as U+FFFD, the rest of the id as it is), and
// the book opens in a spreadsheet reader with the id in its cell. The heading's NUL is dropped.
TEST(HostileInputTest, HostileIdsStayOneCellInTheTableAndTheBook) {
    const QChar nul(u'\0');
    const struct {
        const char* name;
        QString id;
        QString shown;
    } cases[] = {
        {"ampersand", u"A&B"_s, u"A&B"_s},
        {"script", u"<script>alert(1)</script>"_s, u"<script>alert(1)</script>"_s},
        {"cdata end", u"Y]]>\"',;"_s, u"Y]]>\"',;"_s},
        {"nul", u"A"_s + nul + u"B"_s, u"A\uFFFDB"_s},
        {"section", u"A\n[INFLOWS]\r\nY1 FLOW"_s, u"A\uFFFD[INFLOWS]\uFFFD\uFFFDY1 FLOW"_s},
        {"tab", u"A\tB"_s, u"A\uFFFDB"_s},
        {"C1", u"A\u0085B"_s, u"A\uFFFDB"_s},
        {"line separator", u"A\u2028B"_s, u"A\uFFFDB"_s},
        {"long", QString(2000, u'W'), QString(2000, u'W')},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network network;
        NetworkNode head, outfall;
        head.id = c.id;
        outfall.id = c.id + u"-O"_s;
        outfall.outfall = true;
        network.nodes = {head, outfall};
        NetworkPipe pipe;
        pipe.id = u"P"_s + c.id;
        pipe.from = head.id;
        pipe.to = outfall.id;
        network.pipes = {pipe};
        NetworkDesign design;
        DesignedPipe designed;
        designed.pipe = 0;
        designed.sizePrefix = u"DN"_s;
        designed.nominal_mm = 300;
        designed.flags = {u"管段 %1 的流速过低"_s.arg(pipe.id)};
        design.pipes = {designed};

        const QList<QStringList> rows = NetworkTableRows(network, design);
        ASSERT_EQ(rows.size(), 1);
        for (const QString& text : rows[0])
            for (const QChar ch : text)
                EXPECT_FALSE(IsInvisibleCharacter(ch.unicode())) << text.toStdString();
        EXPECT_EQ(rows[0].mid(0, 3), (QStringList{u"P"_s + c.shown, c.shown, c.shown + u"-O"_s}));
        EXPECT_EQ(rows[0].last(), u"管段 P%1 的流速过低"_s.arg(c.shown));

        const QString path = dir.filePath(u"net.xlsx"_s);
        const NetworkBookHeading heading{u"北"_s + nul + u"京"_s, u"北京[I区]"_s, {}, {}};
        ASSERT_FALSE(SaveNetworkBook(network, design, heading, path));
        const QJsonObject sheet = ReadSheet(path);
        ASSERT_FALSE(sheet.isEmpty());
        QStringList values;
        for (const QJsonValue cell : sheet[u"cells"_s].toObject())
            values << cell[u"value"_s].toString();
        EXPECT_TRUE(values.contains(u"P"_s + c.shown));
        EXPECT_TRUE(values.contains(c.shown + u"-O"_s));
        EXPECT_TRUE(values.filter(u"北京-北京[I区]"_s).size() == 1)
            << values.join(u'|').toStdString();
    }
}

} // namespace
