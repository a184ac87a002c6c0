/*
 * Pins down the number and the exact wording of the program's error codes. One table holds a row
 * per code; the first test builds the error from each row and compares the result, and the second
 * compares the table with the program's own list of codes, so that neither can hold a number the
 * other lacks. The third feeds in values that look like placeholders. A new code therefore needs
 * both an entry in that list and a row here before the tests pass.
 */
#include "common/error.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// One code with sample input and the complete sentence expected for it. The field and the
// arguments go to Error::Of unchanged.
struct CatalogueCase {
    ErrorCode code;
    // Written as a literal rather than taken from the enum, so that renumbering a code fails the
    // test instead of passing along with it.
    int number; // as scripts read it; a released number never changes
    // What the error is about, such as an input's label, a pipe or a table column; u"" when there
    // is none. It must not be null, because it is converted as a zero-terminated string.
    const char16_t* field;
    // Given by position: swapping two of them swaps them in the sentence, or puts them where they
    // make no sense.
    QStringList args;
    // The sentence without the prefix "出错：", which the first test adds itself for Shown.
    const char16_t* text;
};

// Has to stand above the table: objects in one source file are initialised from top to bottom, and
// a row copies this string.
const QString Engine = u"file is encrypted or is not a database"_s;

// The rows show three ways of using the field. InvalidInput builds its text from the field alone.
// SegmentLengthNegative mixes both: field "3" and argument "-5" give 管段"3"的管段长度为-5.
// PipeDefinitionFault has the field "铸铁管", which its text never mentions, and NetworkNodeMissing
// passes "P1" as field and again as first argument. An argument may be empty, as the first one of
// FormulaParameterEmpty is, and leaves no gap. The order of the rows does not matter to the tests;
// the 401 group stands before 330.
const CatalogueCase Cases[] = {
    {ErrorCode::Message, 0, u"", {u"任意文字"_s}, u"任意文字"},
    {ErrorCode::InvalidInput, 101, u"[重现期P]", {}, u"[重现期P]数值有误，请检查！"},
    {ErrorCode::InputOutOfRange, 102, u"[径流系数ψ]", {u"应在 0.01～1 之间"_s},
     u"[径流系数ψ]数值有误，应在 0.01～1 之间，请检查！"},
    {ErrorCode::NotANumber, 103, u"", {u"1.2.3"_s}, u"“1.2.3”不是有效的数值"},
    {ErrorCode::NotAnInteger, 104, u"", {u"x"_s}, u"“x”不是有效的整数"},
    {ErrorCode::ReturnPeriodRefused, 110, u"", {u"甘肃"_s, u"平凉"_s, u"1年或4年"_s},
     u"甘肃-平凉的重现期不能为1年或4年"},
    {ErrorCode::ResultOutOfRange, 120, u"", {}, u"计算结果超出了数值范围，请检查输入的数值"},
    {ErrorCode::FormulaInvalidOperation, 201, u"", {}, u"无效的浮点运算"},
    {ErrorCode::FormulaDivisionByZero, 202, u"", {}, u"浮点运算除数为零"},
    {ErrorCode::FormulaOverflow, 203, u"", {}, u"浮点运算溢出"},
    {ErrorCode::FormulaUnbalanced, 204, u"", {}, u"表达式不完整：运算符、数值与括号不配对"},
    {ErrorCode::FormulaUnrecognised, 205, u"", {}, u"无法识别的数值!"},
    {ErrorCode::FormulaEmpty, 206, u"", {}, u"无效的表达式"},
    {ErrorCode::FormulaFault, 209, u"", {u"std::bad_alloc"_s}, u"公式计算出错（std::bad_alloc）"},
    {ErrorCode::FormulaCannotCalculate, 210, u"", {u"“自定义”"_s, u"q=1/t"_s, u"无效的浮点运算"_s},
     u"公式“自定义”无法计算（q=1/t）：无效的浮点运算"},
    {ErrorCode::FormulaParameterEmpty, 211, u"n", {u""_s, u"q=1/t^"_s, u"n"_s},
     u"公式无法计算（q=1/t^）：参数n为空"},
    {ErrorCode::IntensityNotPositive, 212, u"", {u"-448.5"_s},
     u"暴雨强度的计算结果为 -448.5，不是正数，请检查公式的参数和重现期、降雨历时"},
    {ErrorCode::InterpolationNeedsTwo, 213, u"", {}, u"插值法需要至少两个公式"},
    {ErrorCode::IntensityNoUnit, 214, u"", {}, u"暴雨强度公式没有指定单位，无法计算暴雨强度"},
    {ErrorCode::PipeFileUnreadable, 302, u"", {u"pipe.ini"_s, u"拒绝访问"_s},
     u"无法读取自定义管道文件 pipe.ini：拒绝访问"},
    {ErrorCode::PipeDefinitionFault, 303, u"铸铁管", {u"第2个管径不是数值"_s},
     u"第2个管径不是数值"},
    {ErrorCode::DatabaseNotADatabase, 310, u"", {Engine},
     u"数据库文件已加密或不是数据库文件（file is encrypted or is not a database）"},
    {ErrorCode::DatabaseCorrupt, 311, u"", {u"e"_s}, u"数据库文件已损坏（e）"},
    {ErrorCode::DatabaseCannotOpen, 312, u"", {u"e"_s}, u"无法打开数据库文件（e）"},
    {ErrorCode::DatabaseBusy, 313, u"", {u"e"_s}, u"数据库文件正被其他程序使用（e）"},
    {ErrorCode::DatabaseReadOnly, 314, u"", {u"e"_s}, u"数据库文件只读，无法写入（e）"},
    {ErrorCode::DatabaseDiskFull, 315, u"", {u"e"_s}, u"磁盘已满，无法写入数据库文件（e）"},
    {ErrorCode::DatabaseIoFault, 316, u"", {u"e"_s}, u"读写数据库文件时出错（e）"},
    {ErrorCode::DatabaseNoMemory, 317, u"", {u"e"_s}, u"内存不足，无法使用数据库（e）"},
    {ErrorCode::DatabaseAccessDenied, 318, u"", {u"e"_s}, u"没有访问数据库文件的权限（e）"},
    {ErrorCode::DatabaseFault, 319, u"", {u"no such table: x"_s}, u"数据库出错（no such table: x）"},
    {ErrorCode::DatabaseNotConnected, 320, u"", {}, u"数据库未连接"},
    {ErrorCode::DatabaseColumnMissing, 321, u"", {u"calctype"_s}, u"数据表中没有“calctype”列"},
    {ErrorCode::TableIntensityNoUnit, 322, u"", {}, u"数据库中的暴雨强度没有指定单位"},
    {ErrorCode::SegmentLengthNegative, 401, u"3", {u"-5"_s}, u"管段\"3\"的管段长度为-5，应不小于0"},
    {ErrorCode::SegmentAreaNegative, 402, u"3", {u"-0.1"_s},
     u"管段\"3\"的本段汇水面积为-0.1，应不小于0"},
    {ErrorCode::SegmentAreaZero, 403, u"3", {}, u"管段\"3\"的汇水面积为0，无法计算平均径流系数"},
    {ErrorCode::SegmentDitchFault, 404, u"3", {},
     u"管段\"3\"的明沟断面无法计算，请检查沟宽、粗糙系数和坡度"},
    {ErrorCode::SegmentVelocityZero, 405, u"3", {}, u"管段\"3\"的流速为0，无法计算管内时间"},
    {ErrorCode::NetworkFileUnreadable, 330, u"", {u"a.json"_s, u"拒绝访问"_s},
     u"无法读取管网文件 a.json：拒绝访问"},
    {ErrorCode::NetworkFileFault, 331, u"pipes[2].area_ha", {u"pipes[2].area_ha"_s, u"应为数值"_s},
     u"管网文件有误：pipes[2].area_ha 应为数值"},
    {ErrorCode::NetworkFileUnwritable, 332, u"", {u"a.json"_s, u"磁盘已满"_s},
     u"无法保存管网文件 a.json：磁盘已满"},
    {ErrorCode::NetworkTableUnreadable, 333, u"", {u"nodes.csv"_s, u"文件不存在"_s},
     u"无法读取表格 nodes.csv：文件不存在"},
    {ErrorCode::NetworkTableColumnMissing, 334, u"汇水面积",
     {u"pipes.csv"_s, u"汇水面积"_s, u"汇水面积、面积、area"_s},
     u"pipes.csv 缺少「汇水面积」列（表头可写作：汇水面积、面积、area）"},
    {ErrorCode::NetworkTableColumnTwice, 335, u"编号", {u"nodes.csv"_s, u"1"_s, u"井号"_s, u"编号"_s},
     u"nodes.csv 第 1 行的「井号」列和「编号」列是同一项，请只留一列"},
    {ErrorCode::NetworkTableNotANumber, 336, u"汇水面积",
     {u"pipes.csv"_s, u"4"_s, u"汇水面积"_s, u"abc"_s},
     u"pipes.csv 第 4 行「汇水面积」列：“abc” 不是数"},
    {ErrorCode::NetworkTableCellEmpty, 337, u"材质",
     {u"管网.xlsx 工作表「管段」"_s, u"3"_s, u"材质"_s},
     u"管网.xlsx 工作表「管段」 第 3 行「材质」列：不能为空"},
    {ErrorCode::NetworkTableOutfallMarker, 338, u"类型",
     {u"nodes.csv"_s, u"5"_s, u"类型"_s, u"雨水口"_s},
     u"nodes.csv 第 5 行「类型」列：“雨水口” 既不是出水口（出水口、是、outfall、yes、1）"
     u"也不是检查井（检查井、否、manhole、no、0 或空）"},
    {ErrorCode::NetworkTableCellOutsideHeader, 339, u"", {u"pipes.csv"_s, u"6"_s, u"K"_s, u"7"_s},
     u"pipes.csv 第 6 行 K 列有内容“7”，但这一列没有表头"},
    {ErrorCode::ProfileDrawingUnwritable, 340, u"", {u"a.dxf"_s, u"磁盘已满"_s},
     u"无法保存纵断面图 a.dxf：磁盘已满"},
    {ErrorCode::SwmmFileUnwritable, 341, u"", {u"a.inp"_s, u"拒绝访问"_s},
     u"无法保存 SWMM 输入文件 a.inp：拒绝访问"},
    {ErrorCode::NetworkEmpty, 601, u"", {}, u"管网中没有管段"},
    {ErrorCode::NetworkDuplicateId, 602, u"", {u"管段"_s, u"P1"_s}, u"管段编号 P1 重复"},
    {ErrorCode::NetworkNodeMissing, 603, u"P1", {u"P1"_s, u"终点"_s, u"Y9"_s},
     u"管段 P1 的终点 Y9 不存在"},
    {ErrorCode::NetworkGroundMissing, 604, u"Y1", {u"Y1"_s}, u"检查井 Y1 没有地面标高"},
    {ErrorCode::NetworkRunoffOutOfRange, 605, u"P1", {u"P1"_s, u"1.2"_s},
     u"管段 P1 的径流系数 1.2 应大于 0、不超过 1"},
    {ErrorCode::NetworkLengthNegative, 606, u"P1", {u"P1"_s, u"-5"_s},
     u"管段 P1 的长度 -5 不能为负数"},
    {ErrorCode::NetworkLengthMissing, 607, u"P1", {u"P1"_s},
     u"管段 P1 没有长度，两端的检查井也没有坐标"},
    {ErrorCode::NetworkAreaNegative, 608, u"P1", {u"P1"_s, u"-0.1"_s},
     u"管段 P1 的汇水面积 -0.1 不能为负数"},
    {ErrorCode::NetworkOutfallHasOutlet, 609, u"O1", {u"O1"_s, u"P7"_s},
     u"出水口 O1 不能再有流出的管段：P7"},
    {ErrorCode::NetworkTwoOutlets, 610, u"Y2", {u"Y2"_s, u"P2、P3"_s},
     u"检查井 Y2 有不止一条流出的管段：P2、P3（管网应为树状）"},
    {ErrorCode::NetworkLoop, 611, u"", {u"P1、P2"_s}, u"管网中有环，涉及管段：P1、P2"},
    {ErrorCode::NetworkNoOutfall, 612, u"", {u"P4"_s}, u"以下管段不通向任何出水口：P4"},
    {ErrorCode::NetworkDitchMaterial, 613, u"P1", {u"P1"_s, u"矩形明沟"_s},
     u"管段 P1 是沟渠（矩形明沟），应给出大于 0 的沟底宽和粗糙系数、不小于 0 的边坡系数"},
    {ErrorCode::NetworkRoughnessMissing, 614, u"P1", {u"P1"_s, u"PVC"_s},
     u"管段 P1 的材料“PVC”没有粗糙系数，无法写出 SWMM 模型"},
    {ErrorCode::NetworkProfileNodeMissing, 620, u"Y9", {u"Y9"_s},
     u"管网中没有检查井 Y9，无法绘制纵断面图"},
    {ErrorCode::NetworkProfileNoOutlet, 621, u"O1", {u"出水口"_s, u"O1"_s},
     u"出水口 O1 没有流出的管段，无法从它绘制纵断面图"},
    {ErrorCode::NetworkProfileNotDesigned, 622, u"P3", {u"P3"_s},
     u"管段 P3 尚未设计，请先进行管网设计再绘制纵断面图"},
    {ErrorCode::ProfileSettingInvalid, 623, u"竖向比例", {u"竖向比例"_s, u"0"_s, u"应为正数"_s},
     u"纵断面图的竖向比例“0”无效，应为正数"},
    {ErrorCode::FitTooFewDurations, 701, u"", {u"3"_s, u"4"_s},
     u"表中只有 3 个历时，拟合至少要 4 个"},
    {ErrorCode::FitTooFewPeriods, 702, u"", {u"1"_s, u"2"_s},
     u"表中只有 1 个重现期，拟合至少要 2 个"},
    {ErrorCode::FitCellEmpty, 703, u"", {u"4"_s, u"C"_s, u"15"_s, u"3"_s},
     u"表格第 4 行 C 列（历时 15 min，重现期 3 年）是空的"},
    {ErrorCode::FitCellNotPositive, 704, u"", {u"4"_s, u"C"_s, u"15"_s, u"3"_s, u"-1.2"_s},
     u"表格第 4 行 C 列（历时 15 min，重现期 3 年）：-1.2 不是正数，暴雨强度应大于 0"},
    {ErrorCode::FitCellNotANumber, 705, u"", {u"4"_s, u"C"_s, u"1,2"_s},
     u"表格第 4 行 C 列：“1,2” 不是数"},
    {ErrorCode::FitDurationTwice, 706, u"", {u"10"_s, u"3"_s, u"5"_s},
     u"历时 10 min 出现两次（第 3 行和第 5 行），请只留一行"},
    {ErrorCode::FitPeriodTwice, 707, u"", {u"5"_s, u"C"_s, u"E"_s},
     u"重现期 5 年出现两次（C 列和 E 列），请只留一列"},
    {ErrorCode::FitLabelNotPositive, 708, u"", {u"1"_s, u"B"_s, u"重现期"_s, u"0"_s},
     u"表格第 1 行 B 列：重现期 0 应为正数"},
    {ErrorCode::FitNotConverged, 709, u"", {u"总公式"_s, u"迭代 500 次仍未收敛"_s},
     u"总公式拟合不收敛：迭代 500 次仍未收敛。不给出参数"},
    {ErrorCode::FitUnitUnknown, 710, u"", {u"kg"_s},
     u"单位“kg”无法识别，应为 L/(s·ha)、mm/min 或 mm/h"},
    {ErrorCode::FitSheetMissing, 711, u"", {u"a.xlsx"_s, u"表2"_s, u"「表1」"_s},
     u"a.xlsx 中没有工作表「表2」（有：「表1」）"},
    {ErrorCode::FitUnitMissing, 712, u"", {},
     u"表格没有注明强度的单位：请在左上角或标题中写明 L/(s·ha)、mm/min 或 mm/h，或另行选定单位"},
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the others.
TEST(ErrorCatalogue, EachCodeHasItsNumberAndText) {
    for (const CatalogueCase& c : Cases) {
        const Error e = Error::Of(c.code, QString::fromUtf16(c.field), c.args);
        // Ties the row's literal to its code. The next test relies on this, since it gathers only
        // the numbers of the rows and would not notice two rows with their numbers exchanged.
        EXPECT_EQ(CodeNumber(c.code), c.number);
        // The number is added to the failure message because it is what identifies the row.
        EXPECT_EQ(e.Text(), QString::fromUtf16(c.text)) << c.number;
        // The prefix is expected for each row, even for the free text of code 0.
        EXPECT_EQ(e.Shown(), u"出错："_s + QString::fromUtf16(c.text)) << c.number;
    }
}

// Compares two sets of numbers, those in the table and those of AllErrorCodes, and checks each for
// duplicates while filling it.
TEST(ErrorCatalogue, EveryCodeIsInTheTableOnceAndInItsRange) {
    std::set<int> tested;
    // insert reports false in second when the number is already there, so a row copied without
    // changing its number is caught.
    for (const CatalogueCase& c : Cases)
        EXPECT_TRUE(tested.insert(c.number).second) << c.number;
    std::set<int> listed;
    for (int i = 0; i < AllErrorCodeCount; ++i) {
        const int number = CodeNumber(AllErrorCodes[i]);
        // Two codes sharing a number could not be told apart by a script that reads it.
        EXPECT_TRUE(listed.insert(number).second) << number;
        // Zero is the plain message; the others run from 100 to 799, so 712 passes while 99 or 800
        // would fail.
        EXPECT_TRUE(number == 0 || (number >= 100 && number < 800)) << number;
        // A code without a row here has a text nobody has read.
        EXPECT_TRUE(tested.count(number)) << number;
    }
    // The loop has shown that each listed number has a row. Equality adds the other direction: a
    // row whose code was left out of AllErrorCodes fails here.
    EXPECT_EQ(listed, tested);
}

// Arguments often come from outside, as file names or system messages do, and may hold "%1"
// themselves.
TEST(ErrorCatalogue, ArgumentsAndFieldAreNotReadAsPlaceholders) {
    // If the places were filled one after another, the "%2" brought in by the first argument would
    // be taken for the second place, and the file name would come out as "%1%F".
    EXPECT_EQ(Error::Of(ErrorCode::PipeFileUnreadable, QString(), {u"%2%F"_s, u"%1"_s}).Text(),
              u"无法读取自定义管道文件 %2%F：%1"_s);
    // The same for the field. The argument "x" is surplus, as this sentence has no place for one,
    // and must neither show up nor replace the "%1" of the field.
    EXPECT_EQ(Error::Of(ErrorCode::InvalidInput, u"[%1]"_s, {u"x"_s}).Text(),
              u"[%1]数值有误，请检查！"_s);
    // Free text has no places to fill at all, so its "%1" stays.
    EXPECT_EQ(Error::Message(u"100%1完成"_s).Text(), u"100%1完成"_s);
    // A missing argument leaves nothing rather than the placeholder.
    EXPECT_EQ(Error::Of(ErrorCode::NotANumber).Text(), u"“”不是有效的数值"_s);
}

} // namespace
