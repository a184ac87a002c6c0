#include "common/error.h"

#include <QJsonParseError>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The text of each number; %1, %2 … take the arguments in order, and %F the field.
QString TemplateOf(ErrorCode code) {
    switch (code) {
    case ErrorCode::Message:
        return u"%1"_s;
    case ErrorCode::InvalidInput:
        return u"%F数值有误，请检查！"_s;
    case ErrorCode::InputOutOfRange:
        return u"%F数值有误，%1，请检查！"_s;
    case ErrorCode::NotANumber:
        return u"“%1”不是有效的数值"_s;
    case ErrorCode::NotAnInteger:
        return u"“%1”不是有效的整数"_s;
    case ErrorCode::ReturnPeriodRefused:
        return u"%1-%2的重现期不能为%3"_s;
    case ErrorCode::ResultOutOfRange:
        return u"计算结果超出了数值范围，请检查输入的数值"_s;
    case ErrorCode::NetworkCellOutOfRange:
        return u"%1第 %2 行「%3」“%4” %5"_s;
    case ErrorCode::NetworkCellControlCharacter:
        return u"%1第 %2 行「%3」含有换行符或控制字符（%4），编号和文字中不能有这些字符"_s;
    case ErrorCode::OptionOutOfRange:
        return u"%1 的值“%2”%3"_s;
    case ErrorCode::StormPeakOutOfRange:
        return u"雨峰位置系数 r 应大于 0、小于 1（现为 %1）"_s;
    case ErrorCode::StormDurationNotPositive:
        return u"降雨总历时 T 应为正数（现为 %1）"_s;
    case ErrorCode::StormStepNotPositive:
        return u"时间步长 Δt 应为正数（现为 %1）"_s;
    case ErrorCode::StormStepNotDivisor:
        return u"时间步长 %1 min 不能整除降雨总历时 %2 min"_s;
    case ErrorCode::StormTooManySteps:
        return u"降雨总历时 %1 min 按时间步长 %2 min 分为 %3 个时段，超过了 %4 个时段的上限；"
               u"请加大时间步长或缩短总历时"_s;
    case ErrorCode::StormReturnPeriodOutOfRange:
        return u"设计降雨的重现期P“%1”%2"_s;
    case ErrorCode::StormDurationTooShort:
        return u"降雨总历时 T 应不小于 1 min（现为 %1）"_s;
    case ErrorCode::StormStepTooShort:
        return u"时间步长 Δt 应不小于 0.01 min（现为 %1）"_s;
    case ErrorCode::OptionNotPositive:
        return u"%1 应为正数：“%2”"_s;
    case ErrorCode::FormulaInvalidOperation:
        return u"无效的浮点运算"_s;
    case ErrorCode::FormulaDivisionByZero:
        return u"浮点运算除数为零"_s;
    case ErrorCode::FormulaOverflow:
        return u"浮点运算溢出"_s;
    case ErrorCode::FormulaUnbalanced:
        return u"表达式不完整：运算符、数值与括号不配对"_s;
    case ErrorCode::FormulaUnrecognised:
        return u"无法识别的数值!"_s;
    case ErrorCode::FormulaEmpty:
        return u"无效的表达式"_s;
    case ErrorCode::FormulaFault:
        return u"公式计算出错（%1）"_s;
    case ErrorCode::FormulaCannotCalculate:
        return u"公式%1无法计算（%2）：%3"_s;
    case ErrorCode::FormulaParameterEmpty:
        return u"公式%1无法计算（%2）：参数%3为空"_s;
    case ErrorCode::IntensityNotPositive:
        return u"暴雨强度的计算结果为 %1，不是正数，请检查公式的参数和重现期、降雨历时"_s;
    case ErrorCode::InterpolationNeedsTwo:
        return u"插值法需要至少两个公式"_s;
    case ErrorCode::IntensityNoUnit:
        return u"暴雨强度公式没有指定单位，无法计算暴雨强度"_s;
    case ErrorCode::StormOutsideFormulaRange:
        return u"%1。设计雨型在公式的适用范围以外是外推，需要明确允许外推才生成"_s;
    case ErrorCode::FormulaPickSetAside:
        return u"提示：%1-%2的公式按P和t自动选择，所选的“%3”没有采用；要按它设计，请选总公式优先"
               u"（--main-formula-first，管网文件中的 \"mainFormulaFirst\": true）"_s;
    case ErrorCode::MainFormulaFirstWithoutGeneral:
        return u"提示：%1-%2 不包含总公式，总公式优先选项已取消，公式按P和t自动选择"_s;
    case ErrorCode::FormulaNumberBeyondList:
        return u"公式编号 %1 超出了公式列表：%2-%3 的公式列表中有 %4 个公式，编号应在1到%4之间"_s;
    case ErrorCode::FormulaNumberBeyondMainList:
        return u"公式编号 %1 超出了公式列表：总公式优先时 %2-%3 的公式列表只列总公式和自定义公式，"
               u"共 %4 个（%5），编号应在1到%4之间"_s;
    case ErrorCode::NoFormulaForPeriodAndDuration:
        return u"重现期P=%1年、汇流时间t=%2分钟没有适用的暴雨强度公式，无法计算暴雨强度"_s;
    case ErrorCode::NoFormulaPicked:
        return u"没有找到适用的暴雨强度公式，无法计算暴雨强度"_s;
    case ErrorCode::FormulaPickSetAsideInStorm:
        return u"提示：%1-%2的公式按P和t自动选择，所选的“%3”没有采用；要按它生成雨型，"
               u"请选总公式优先（--main-formula-first）"_s;
    case ErrorCode::TableIntensityNoUnit:
        return u"数据库中的暴雨强度没有指定单位"_s;
    case ErrorCode::SegmentLengthNegative:
        return u"管段\"%F\"的管段长度为%1，应不小于0"_s;
    case ErrorCode::SegmentAreaNegative:
        return u"管段\"%F\"的本段汇水面积为%1，应不小于0"_s;
    case ErrorCode::SegmentAreaZero:
        return u"管段\"%F\"的汇水面积为0，无法计算平均径流系数"_s;
    case ErrorCode::SegmentDitchFault:
        return u"管段\"%F\"的明沟断面无法计算，请检查沟宽、粗糙系数和坡度"_s;
    case ErrorCode::SegmentVelocityZero:
        return u"管段\"%F\"的流速为0，无法计算管内时间"_s;
    case ErrorCode::DetailResultsOutOfDate:
        return u"管段表中的结果是修改%1以前算的，与现在的输入不符，请重新初算或复算！"_s;
    case ErrorCode::DetailCalculationFault:
        return u"详细计算中止：%1"_s;
    case ErrorCode::SegmentMaterialUnknown:
        return u"没有这种管材：“%1”（可选：%2）"_s;
    case ErrorCode::NetworkEmpty:
        return u"管网中没有管段"_s;
    case ErrorCode::NetworkDuplicateId:
        return u"%1编号 %2 重复"_s;
    case ErrorCode::NetworkNodeMissing:
        return u"管段 %1 的%2 %3 不存在"_s;
    case ErrorCode::NetworkGroundMissing:
        return u"检查井 %1 没有地面标高"_s;
    case ErrorCode::NetworkRunoffOutOfRange:
        return u"管段 %1 的径流系数 %2 应大于 0、不超过 1"_s;
    case ErrorCode::NetworkLengthNegative:
        return u"管段 %1 的长度 %2 不能为负数"_s;
    case ErrorCode::NetworkLengthMissing:
        return u"管段 %1 没有长度，两端的检查井也没有坐标"_s;
    case ErrorCode::NetworkAreaNegative:
        return u"管段 %1 的汇水面积 %2 不能为负数"_s;
    case ErrorCode::NetworkOutfallHasOutlet:
        return u"出水口 %1 不能再有流出的管段：%2"_s;
    case ErrorCode::NetworkTwoOutlets:
        return u"检查井 %1 有不止一条流出的管段：%2（管网应为树状）"_s;
    case ErrorCode::NetworkLoop:
        return u"管网中有环，涉及管段：%1"_s;
    case ErrorCode::NetworkNoOutfall:
        return u"以下管段不通向任何出水口：%1"_s;
    case ErrorCode::NetworkDitchMaterial:
        return u"管段 %1 是沟渠（%2），应给出大于 0 的沟底宽和粗糙系数、不小于 0 的边坡系数"_s;
    case ErrorCode::NetworkRoughnessMissing:
        return u"管段 %1 的材料“%2”没有粗糙系数，无法写出 SWMM 模型"_s;
    case ErrorCode::NetworkProfileNodeMissing:
        return u"管网中没有检查井 %1，无法绘制纵断面图"_s;
    case ErrorCode::NetworkProfileNoOutlet:
        return u"%1 %2 没有流出的管段，无法从它绘制纵断面图"_s;
    case ErrorCode::NetworkProfileNotDesigned:
        return u"管段 %1 尚未设计，请先进行管网设计再绘制纵断面图"_s;
    case ErrorCode::ProfileSettingInvalid:
        return u"纵断面图的%1“%2”无效，%3"_s;
    case ErrorCode::NetworkNumberOutOfRange:
        return u"%1为 %2，%3"_s;
    case ErrorCode::NetworkCalculationFault:
        return u"管网计算中止：%1"_s;
    case ErrorCode::ProfileLevelsTooFar:
        return u"纵断面图的标高相差过大：%1，%2，竖向比例 1:%5 时图高 %3 m，超过 %4 m 的上限。"
               u"请检查该标高（是否误以厘米或毫米输入），或增大竖向比例"_s;
    case ErrorCode::ProfileTooLong:
        return u"纵断面图 %1～%2 长 %5 m，超过 %6 m 的上限（路径长 %3 m，横向比例 1:%4）。"
               u"请增大横向比例，或从更下游的检查井起绘"_s;
    case ErrorCode::ProfileTooManyPipes:
        return u"从 %1 起的纵断面有 %2 根管段，一张纵断面图最多 %3 根。请从更下游的检查井起绘"_s;
    case ErrorCode::ProfileTextTooLong:
        return u"纵断面图%1 %2 m，超过 %3 m 的上限：图中的文字“%4”过长"_s;
    case ErrorCode::FitTooFewDurations:
        return u"表中只有 %1 个历时，拟合至少要 %2 个"_s;
    case ErrorCode::FitTooFewPeriods:
        return u"表中只有 %1 个重现期，拟合至少要 %2 个"_s;
    case ErrorCode::FitCellEmpty:
        return u"表格第 %1 行 %2 列（历时 %3 min，重现期 %4 年）是空的"_s;
    case ErrorCode::FitCellNotPositive:
        return u"表格第 %1 行 %2 列（历时 %3 min，重现期 %4 年）：%5 不是正数，暴雨强度应大于 0"_s;
    case ErrorCode::FitCellNotANumber:
        return u"表格第 %1 行 %2 列：“%3” 不是数"_s;
    case ErrorCode::FitDurationTwice:
        return u"历时 %1 min 出现两次（第 %2 行和第 %3 行），请只留一行"_s;
    case ErrorCode::FitPeriodTwice:
        return u"重现期 %1 年出现两次（%2 列和 %3 列），请只留一列"_s;
    case ErrorCode::FitLabelNotPositive:
        return u"表格第 %1 行 %2 列：%3 %4 应为正数"_s;
    case ErrorCode::FitNotConverged:
        return u"%1拟合不收敛：%2。不给出参数"_s;
    case ErrorCode::FitUnitUnknown:
        return u"单位“%1”无法识别，应为 L/(s·ha)、mm/min 或 mm/h"_s;
    case ErrorCode::FitSheetMissing:
        return u"%1 中没有工作表「%2」（有：%3）"_s;
    case ErrorCode::FitUnitMissing:
        return u"表格没有注明强度的单位：请在左上角或标题中写明 L/(s·ha)、mm/min 或 mm/h，"
               u"或另行选定单位"_s;
    case ErrorCode::FitParameterImplausible:
        return u"%1拟合得到 %2 = %3，不在暴雨强度公式的合理范围 %4 以内：表中的数不像暴雨强度"_s;
    case ErrorCode::FitUnitImplausible:
        return u"注意：表中强度按 %1 读入，拟合公式在 t = 5 min、P = %2 年的强度为 %3 mm/min，"
               u"而实际的公式在这里约为 %4～%5 mm/min：请检查表中强度的单位"_s;
    case ErrorCode::ProfileDrawingUnwritable:
        return u"无法保存纵断面图 %1：%2"_s;
    case ErrorCode::SwmmFileUnwritable:
        return u"无法保存 SWMM 输入文件 %1：%2"_s;
    case ErrorCode::OutputFolderMissing:
        return u"无法保存%1 %2（%3）：文件夹 %4 不存在"_s;
    case ErrorCode::OutputFolderUnwritable:
        return u"无法保存%1 %2（%3）：%4 不是可以写入的文件夹"_s;
    case ErrorCode::OutputNotAFile:
        return u"无法保存%1 %2（%3）：是文件夹，或不是普通文件（设备、管道等），不写入"_s;
    case ErrorCode::WorkbookUnwritable:
        return u"无法保存 xlsx 文件 %1：%2"_s;
    case ErrorCode::OutputSameAsOther:
        return u"无法保存%1 %2（%3）：它也是%4，不写入"_s;
    case ErrorCode::FormulaTableUnreadable:
        return u"无法读取公式表 %1：%2"_s;
    case ErrorCode::FormulaTableColumnMissing:
        return u"公式表 %1 缺少「%2」列（表头可写作：%3）"_s;
    case ErrorCode::FormulaTableColumnTwice:
        return u"公式表 %1 第 %2 行的「%3」列和「%4」列是同一项，请只留一列"_s;
    case ErrorCode::FormulaTableCellOutsideHeader:
        return u"公式表 %1 第 %2 行 %3 列有内容“%4”，但这一列没有表头"_s;
    case ErrorCode::FormulaTableUnwritable:
        return u"无法保存公式表 %1：%2"_s;
    case ErrorCode::FormulaTableNoRows:
        return u"公式表 %1 只有表头，没有公式"_s;
    case ErrorCode::FormulaRowCellEmpty:
        return u"%1 第 %2 行「%3」列：不能为空"_s;
    case ErrorCode::FormulaRowCellInvalid:
        return u"%1 第 %2 行「%3」列：“%4” 无效，%5"_s;
    case ErrorCode::FormulaRowUnitMissing:
        return u"%1 第 %2 行：没有单位（「单位」列填 L/(s·ha)、mm/min 或 mm/h）"_s;
    case ErrorCode::FormulaRowNotEvaluable:
        return u"%1 第 %2 行：在 P=%3 年、t=%4 分钟（适用条件的边界）无法计算：%5"_s;
    case ErrorCode::FormulaRowDuplicateRow:
        return u"%1 第 %2 行：与第 %3 行是同一个公式"_s;
    case ErrorCode::FormulaRowDuplicateFormula:
        return u"%1 第 %2 行：与已有的%3公式（编号 %4）相同"_s;
    case ErrorCode::FormulaImportUnwritable:
        return u"无法导入到自定义公式文件 %1：%2"_s;
    case ErrorCode::FormulaImportValueChanged:
        return u"自定义公式文件 %1 在预览之后已被另一个窗口或程序修改：第 %2 行要修改的 %3 的公式"
               u"（编号 %4）%5 预览时为 %6，文件中现在是 %7。本次没有写入任何公式，"
               u"请按文件现在的内容重新预览后再导入"_s;
    case ErrorCode::FormulaImportFormulaRemoved:
        return u"自定义公式文件 %1 在预览之后已被另一个窗口或程序修改：第 %2 行要修改的 %3 的公式"
               u"（编号 %4）已被删除。本次没有写入任何公式，请按文件现在的内容重新预览后再导入"_s;
    case ErrorCode::FormulaImportJudgedOtherwise:
        return u"自定义公式文件 %1 在预览之后已被另一个窗口或程序修改，现在%2。"
               u"本次没有写入任何公式，请按文件现在的内容重新预览后再导入"_s;
    case ErrorCode::NetworkFileUnreadable:
        return u"无法读取管网文件 %1：%2"_s;
    case ErrorCode::NetworkFileFault:
        return u"管网文件有误：%1 %2"_s;
    case ErrorCode::NetworkFileNumberOutOfRange:
        return u"管网文件有误：%1 为 %2，%3"_s;
    case ErrorCode::NetworkFileNotAnInteger:
        return u"管网文件有误：%1 为 %2，应为整数"_s;
    case ErrorCode::NetworkFileControlCharacter:
        return u"管网文件有误：%1 含有换行符或控制字符（%2），编号和文字中不能有这些字符"_s;
    case ErrorCode::NetworkTableNumberOutOfRange:
        return u"%1 第 %2 行「%3」列：“%4” %5"_s;
    case ErrorCode::NetworkTableControlCharacter:
        return u"%1 第 %2 行「%3」列含有换行符或控制字符（%4），编号和文字中不能有这些字符"_s;
    case ErrorCode::TableTooManyRows:
        return u"无法读取表格 %1：第 %2 行超过 %3 行的上限，不读取"_s;
    case ErrorCode::TableTooManyColumns:
        return u"无法读取表格 %1：第 %2 行的 %3 列超过 %4 列的上限，不读取"_s;
    case ErrorCode::TableTooManyCells:
        return u"无法读取表格 %1：到第 %2 行有内容的格超过 %3 个的上限，不读取"_s;
    case ErrorCode::NetworkFileUnwritable:
        return u"无法保存管网文件 %1：%2"_s;
    case ErrorCode::NetworkTableUnreadable:
    case ErrorCode::FitTableUnreadable:
        return u"无法读取表格 %1：%2"_s;
    case ErrorCode::NetworkTableColumnMissing:
        return u"%1 缺少「%2」列（表头可写作：%3）"_s;
    case ErrorCode::NetworkTableColumnTwice:
        return u"%1 第 %2 行的「%3」列和「%4」列是同一项，请只留一列"_s;
    case ErrorCode::NetworkTableNotANumber:
        return u"%1 第 %2 行「%3」列：“%4” 不是数"_s;
    case ErrorCode::NetworkTableCellEmpty:
        return u"%1 第 %2 行「%3」列：不能为空"_s;
    case ErrorCode::NetworkTableOutfallMarker:
        return u"%1 第 %2 行「%3」列：“%4” 既不是出水口（出水口、是、outfall、yes、1）"
               u"也不是检查井（检查井、否、manhole、no、0 或空）"_s;
    case ErrorCode::NetworkTableCellOutsideHeader:
        return u"%1 第 %2 行 %3 列有内容“%4”，但这一列没有表头"_s;
    case ErrorCode::PipeFileUnreadable:
        return u"无法读取自定义管道文件 %1：%2"_s;
    case ErrorCode::PipeDefinitionFault:
        return u"%1"_s;
    case ErrorCode::DatabaseNotADatabase:
        return u"数据库文件已加密或不是数据库文件（%1）"_s;
    case ErrorCode::DatabaseCorrupt:
        return u"数据库文件已损坏（%1）"_s;
    case ErrorCode::DatabaseCannotOpen:
        return u"无法打开数据库文件（%1）"_s;
    case ErrorCode::DatabaseBusy:
        return u"数据库文件正被其他程序使用（%1）"_s;
    case ErrorCode::DatabaseReadOnly:
        return u"数据库文件只读，无法写入（%1）"_s;
    case ErrorCode::DatabaseDiskFull:
        return u"磁盘已满，无法写入数据库文件（%1）"_s;
    case ErrorCode::DatabaseIoFault:
        return u"读写数据库文件时出错（%1）"_s;
    case ErrorCode::DatabaseNoMemory:
        return u"内存不足，无法使用数据库（%1）"_s;
    case ErrorCode::DatabaseAccessDenied:
        return u"没有访问数据库文件的权限（%1）"_s;
    case ErrorCode::DatabaseFault:
        return u"数据库出错（%1）"_s;
    case ErrorCode::DatabaseNotConnected:
        return u"数据库未连接"_s;
    case ErrorCode::DatabaseColumnMissing:
        return u"数据表中没有“%1”列"_s;
    }
    return u"%1"_s;
}

} // namespace

const ErrorCode AllErrorCodes[] = {
    ErrorCode::Message,
    ErrorCode::InvalidInput,
    ErrorCode::InputOutOfRange,
    ErrorCode::NotANumber,
    ErrorCode::NotAnInteger,
    ErrorCode::ReturnPeriodRefused,
    ErrorCode::ResultOutOfRange,
    ErrorCode::NetworkCellOutOfRange,
    ErrorCode::NetworkCellControlCharacter,
    ErrorCode::OptionOutOfRange,
    ErrorCode::StormPeakOutOfRange,
    ErrorCode::StormDurationNotPositive,
    ErrorCode::StormStepNotPositive,
    ErrorCode::StormStepNotDivisor,
    ErrorCode::StormTooManySteps,
    ErrorCode::StormReturnPeriodOutOfRange,
    ErrorCode::StormDurationTooShort,
    ErrorCode::StormStepTooShort,
    ErrorCode::OptionNotPositive,
    ErrorCode::FormulaInvalidOperation,
    ErrorCode::FormulaDivisionByZero,
    ErrorCode::FormulaOverflow,
    ErrorCode::FormulaUnbalanced,
    ErrorCode::FormulaUnrecognised,
    ErrorCode::FormulaEmpty,
    ErrorCode::FormulaFault,
    ErrorCode::FormulaCannotCalculate,
    ErrorCode::FormulaParameterEmpty,
    ErrorCode::IntensityNotPositive,
    ErrorCode::InterpolationNeedsTwo,
    ErrorCode::IntensityNoUnit,
    ErrorCode::StormOutsideFormulaRange,
    ErrorCode::FormulaPickSetAside,
    ErrorCode::MainFormulaFirstWithoutGeneral,
    ErrorCode::FormulaNumberBeyondList,
    ErrorCode::FormulaNumberBeyondMainList,
    ErrorCode::NoFormulaForPeriodAndDuration,
    ErrorCode::NoFormulaPicked,
    ErrorCode::FormulaPickSetAsideInStorm,
    ErrorCode::PipeFileUnreadable,
    ErrorCode::PipeDefinitionFault,
    ErrorCode::DatabaseNotADatabase,
    ErrorCode::DatabaseCorrupt,
    ErrorCode::DatabaseCannotOpen,
    ErrorCode::DatabaseBusy,
    ErrorCode::DatabaseReadOnly,
    ErrorCode::DatabaseDiskFull,
    ErrorCode::DatabaseIoFault,
    ErrorCode::DatabaseNoMemory,
    ErrorCode::DatabaseAccessDenied,
    ErrorCode::DatabaseFault,
    ErrorCode::DatabaseNotConnected,
    ErrorCode::DatabaseColumnMissing,
    ErrorCode::TableIntensityNoUnit,
    ErrorCode::NetworkFileUnreadable,
    ErrorCode::NetworkFileFault,
    ErrorCode::NetworkFileUnwritable,
    ErrorCode::NetworkTableUnreadable,
    ErrorCode::NetworkTableColumnMissing,
    ErrorCode::NetworkTableColumnTwice,
    ErrorCode::NetworkTableNotANumber,
    ErrorCode::NetworkTableCellEmpty,
    ErrorCode::NetworkTableOutfallMarker,
    ErrorCode::NetworkTableCellOutsideHeader,
    ErrorCode::ProfileDrawingUnwritable,
    ErrorCode::SwmmFileUnwritable,
    ErrorCode::OutputFolderMissing,
    ErrorCode::OutputFolderUnwritable,
    ErrorCode::OutputNotAFile,
    ErrorCode::WorkbookUnwritable,
    ErrorCode::OutputSameAsOther,
    ErrorCode::FormulaTableUnreadable,
    ErrorCode::FormulaTableColumnMissing,
    ErrorCode::FormulaTableColumnTwice,
    ErrorCode::FormulaTableCellOutsideHeader,
    ErrorCode::FormulaTableUnwritable,
    ErrorCode::FormulaTableNoRows,
    ErrorCode::FormulaRowCellEmpty,
    ErrorCode::FormulaRowCellInvalid,
    ErrorCode::FormulaRowUnitMissing,
    ErrorCode::FormulaRowNotEvaluable,
    ErrorCode::FormulaRowDuplicateRow,
    ErrorCode::FormulaRowDuplicateFormula,
    ErrorCode::FormulaImportUnwritable,
    ErrorCode::FormulaImportValueChanged,
    ErrorCode::FormulaImportFormulaRemoved,
    ErrorCode::FormulaImportJudgedOtherwise,
    ErrorCode::NetworkFileNumberOutOfRange,
    ErrorCode::NetworkFileNotAnInteger,
    ErrorCode::NetworkFileControlCharacter,
    ErrorCode::NetworkTableNumberOutOfRange,
    ErrorCode::NetworkTableControlCharacter,
    ErrorCode::TableTooManyRows,
    ErrorCode::TableTooManyColumns,
    ErrorCode::TableTooManyCells,
    ErrorCode::SegmentLengthNegative,
    ErrorCode::SegmentAreaNegative,
    ErrorCode::SegmentAreaZero,
    ErrorCode::SegmentDitchFault,
    ErrorCode::SegmentVelocityZero,
    ErrorCode::DetailResultsOutOfDate,
    ErrorCode::DetailCalculationFault,
    ErrorCode::SegmentMaterialUnknown,
    ErrorCode::NetworkEmpty,
    ErrorCode::NetworkDuplicateId,
    ErrorCode::NetworkNodeMissing,
    ErrorCode::NetworkGroundMissing,
    ErrorCode::NetworkRunoffOutOfRange,
    ErrorCode::NetworkLengthNegative,
    ErrorCode::NetworkLengthMissing,
    ErrorCode::NetworkAreaNegative,
    ErrorCode::NetworkOutfallHasOutlet,
    ErrorCode::NetworkTwoOutlets,
    ErrorCode::NetworkLoop,
    ErrorCode::NetworkNoOutfall,
    ErrorCode::NetworkDitchMaterial,
    ErrorCode::NetworkRoughnessMissing,
    ErrorCode::NetworkProfileNodeMissing,
    ErrorCode::NetworkProfileNoOutlet,
    ErrorCode::NetworkProfileNotDesigned,
    ErrorCode::ProfileSettingInvalid,
    ErrorCode::NetworkNumberOutOfRange,
    ErrorCode::NetworkCalculationFault,
    ErrorCode::ProfileLevelsTooFar,
    ErrorCode::ProfileTooLong,
    ErrorCode::ProfileTooManyPipes,
    ErrorCode::ProfileTextTooLong,
    ErrorCode::FitTooFewDurations,
    ErrorCode::FitTooFewPeriods,
    ErrorCode::FitCellEmpty,
    ErrorCode::FitCellNotPositive,
    ErrorCode::FitCellNotANumber,
    ErrorCode::FitDurationTwice,
    ErrorCode::FitPeriodTwice,
    ErrorCode::FitLabelNotPositive,
    ErrorCode::FitNotConverged,
    ErrorCode::FitUnitUnknown,
    ErrorCode::FitSheetMissing,
    ErrorCode::FitUnitMissing,
    ErrorCode::FitParameterImplausible,
    ErrorCode::FitUnitImplausible,
    ErrorCode::FitTableUnreadable,
};
const int AllErrorCodeCount = int(std::size(AllErrorCodes));

QString Error::Shown() const {
    return u"出错："_s + Text();
}

QString Error::Text() const {
    const QString pattern = TemplateOf(code);
    // Filled in one pass so that an argument holding "%1" or "%F" stays as written.
    QString text;
    text.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u'F') {
                text += field;
                ++i;
                continue;
            }
            if (next.isDigit() && next != u'0') {
                const qsizetype index = next.digitValue() - 1;
                if (index < args.size())
                    text += args[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QString JsonParseErrorText(int parseError) {
    switch (QJsonParseError::ParseError(parseError)) {
    case QJsonParseError::NoError:
        return u"没有错误"_s;
    case QJsonParseError::UnterminatedObject:
        return u"对象没有结束（缺少“}”）"_s;
    case QJsonParseError::MissingNameSeparator:
        return u"名称后缺少冒号"_s;
    case QJsonParseError::UnterminatedArray:
        return u"数组没有结束（缺少“]”）"_s;
    case QJsonParseError::MissingValueSeparator:
        return u"值后缺少逗号"_s;
    case QJsonParseError::IllegalValue:
        return u"无效的值"_s;
    case QJsonParseError::TerminationByNumber:
        return u"文件在数字中间结束"_s;
    case QJsonParseError::IllegalNumber:
        return u"无效的数字（超出范围或写法有误）"_s;
    case QJsonParseError::IllegalEscapeSequence:
        return u"无效的转义序列"_s;
    case QJsonParseError::IllegalUTF8String:
        return u"字符串不是有效的 UTF-8 编码"_s;
    case QJsonParseError::UnterminatedString:
        return u"字符串没有结束（缺少引号）"_s;
    case QJsonParseError::MissingObject:
        return u"应为对象或数组"_s;
    case QJsonParseError::DeepNesting:
        return u"嵌套层数过多"_s;
    case QJsonParseError::DocumentTooLarge:
        return u"文件过大"_s;
    case QJsonParseError::GarbageAtEnd:
        return u"文件结尾有多余的内容"_s;
    }
    return u"JSON 格式有误"_s;
}
