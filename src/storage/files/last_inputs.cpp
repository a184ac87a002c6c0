#include "storage/files/last_inputs.h"

using namespace Qt::StringLiterals;

namespace {
const QString kOptions = u"OPTIONS"_s;
const QString kLast = u"LASTDATA"_s;
} // namespace

LastInputs ReadLastInputs(const IniFile& ini) {
    LastInputs in;
    in.showAreaPicture = ini.ReadBool(kOptions, u"显示适用范围图示"_s, true);
    in.calcMode = ini.ReadInteger(kLast, u"计算类型序号"_s, 1);
    in.mainFormulaFirst = ini.ReadBool(kLast, u"只显示总公式"_s, false);
    in.calcByInner = ini.ReadBool(kLast, u"按内径计算"_s, true);
    in.repeatYear = ini.ReadString(kLast, u"重现期"_s, QString());
    in.stormTime = ini.ReadString(kLast, u"降雨历时"_s, QString());
    in.flowK = ini.ReadString(kLast, u"流量校正系数"_s, QString());
    in.flowArea = ini.ReadString(kLast, u"汇水面积"_s, QString());
    in.runoffCoefficient = ini.ReadString(kLast, u"综合径流系数"_s, QString());
    in.hengGuanPoDu = ini.ReadString(kLast, u"横管坡度"_s, QString());
    in.xuanDiaoGuanPoDu = ini.ReadString(kLast, u"悬吊管坡度"_s, QString());
    in.pipeNum = ini.ReadString(kLast, u"管道数量"_s, QString());
    in.gouKuan = ini.ReadString(kLast, u"明沟宽"_s, u"0.40"_s);
    in.gouCuCaoXiShu = ini.ReadString(kLast, u"明沟粗糙系数"_s, u"0.013"_s);
    in.pipeIndex = ini.ReadInteger(kLast, u"管材序号"_s, -1);
    in.pipeName = ini.ReadString(kLast, u"管材名称"_s, QString());
    in.province = ini.ReadString(kLast, u"省"_s, QString());
    in.city = ini.ReadString(kLast, u"市"_s, QString());
    in.formulaIndex = ini.ReadInteger(kLast, u"公式编号"_s, 0);
    return in;
}

void WriteLastInputs(IniFile& ini, const LastInputs& in) {
    ini.WriteBool(kLast, u"只显示总公式"_s, in.mainFormulaFirst);
    ini.WriteBool(kLast, u"按内径计算"_s, in.calcByInner);
    ini.WriteString(kLast, u"省"_s, in.province);
    ini.WriteString(kLast, u"市"_s, in.city);
    ini.WriteInteger(kLast, u"公式编号"_s, in.formulaIndex);
    ini.WriteString(kLast, u"重现期"_s, in.repeatYear);
    ini.WriteString(kLast, u"降雨历时"_s, in.stormTime);
    ini.WriteString(kLast, u"流量校正系数"_s, in.flowK);
    ini.WriteString(kLast, u"汇水面积"_s, in.flowArea);
    ini.WriteString(kLast, u"综合径流系数"_s, in.runoffCoefficient);
    ini.WriteBool(kOptions, u"显示适用范围图示"_s, in.showAreaPicture);
    ini.WriteString(kLast, u"横管坡度"_s, in.hengGuanPoDu);
    ini.WriteString(kLast, u"悬吊管坡度"_s, in.xuanDiaoGuanPoDu);
    ini.WriteString(kLast, u"管道数量"_s, in.pipeNum);
    ini.WriteInteger(kLast, u"管材序号"_s, in.pipeIndex);
    ini.WriteString(kLast, u"管材名称"_s, in.pipeName);
    ini.WriteString(kLast, u"明沟宽"_s, in.gouKuan);
    ini.WriteString(kLast, u"明沟粗糙系数"_s, in.gouCuCaoXiShu);
    ini.WriteInteger(kLast, u"计算类型序号"_s, in.calcMode);
}
