#pragma once

#include "common/ini_file.h"

#include <QString>

// The last inputs of the main window as the settings file keeps them. Texts of edit boxes are
// kept untrimmed; an empty text means "leave the edit at its current text" when restoring.
struct LastInputs {
    bool showAreaPicture = true;                     // OPTIONS/显示适用范围图示
    int calcMode = 1;                                // 计算类型序号, 1-4
    bool mainFormulaFirst = false;                   // 只显示总公式
    bool calcByInner = true;                         // 按内径计算
    QString repeatYear;                              // 重现期
    QString stormTime;                               // 降雨历时
    QString flowK;                                   // 流量校正系数
    QString flowArea;                                // 汇水面积
    QString runoffCoefficient;                       // 综合径流系数
    QString hengGuanPoDu;                            // 横管坡度
    QString xuanDiaoGuanPoDu;                        // 悬吊管坡度
    QString pipeNum;                                 // 管道数量
    QString gouKuan = QStringLiteral("0.40");        // 明沟宽
    QString gouCuCaoXiShu = QStringLiteral("0.013"); // 明沟粗糙系数
    int pipeIndex = -1;                              // 管材序号
    // 管材名称: the material by name. A position alone comes back as another material once a
    // custom pipe is added to the list; the position is still written for older versions.
    QString pipeName;
    QString province;     // 省
    QString city;         // 市
    int formulaIndex = 0; // 公式编号
};

LastInputs ReadLastInputs(const IniFile& ini);
// Writes the keys in the order settings files of earlier versions hold them, so a file compared
// before and after a save differs only in its values; other keys stay.
void WriteLastInputs(IniFile& ini, const LastInputs& inputs);
