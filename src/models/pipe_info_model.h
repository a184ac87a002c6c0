#pragma once

#include "models/control_state.h"
#include "common/ini_file.h"
#include "storage/files/pipe_catalogue.h"

#include <QList>

#include <functional>

class UserPrompts;

// One size row of the grid, as typed.
struct PipeGridRow {
    QString nominal; // 管径
    QString inner;   // 计算内径(mm)
};

// The pipe parameter editor (TFormPipeInfo) without the window: shows the series of a material
// and writes an edited or new series into the custom pipe file, where it replaces the database
// series of the same name from the next calculation on. Nothing is written that the pipe
// catalogue could not read back: names, roughness and every size are checked first.
class PipeInfoModel {
public:
    // Manning's n of pipes lies well within this; a Hazen-Williams C such as 130 does not.
    static constexpr double kMinRoughness = 0.005;
    static constexpr double kMaxRoughness = 0.05;

    PipeInfoModel(PipeSources sources, UserPrompts& prompts);

    // First opening: the main window's materials without the ditch kinds, its selected position
    // (else the first), the pipe types, and that material loaded.
    void FormCreate(QStringList mainMaterials, int mainSelected);
    // Loads the selected material; while a name is being typed nothing is selected, and the
    // fields start empty for the new material.
    void cbb_PipeChange();
    // A name typed into the material box. Leaving a listed material empties the fields for the
    // new one; further typing only renames, so rows entered for a new material survive a
    // corrected name.
    void cbb_PipeEdited(const QString& text);
    // The grid's in-place editing and row dragging.
    void SetCell(int row, int column, const QString& text);
    void MoveRow(int from, int to);
    // The six buttons by their tags: 1 增加, 2 删除, 3 上移, 4 下移, 5 保存, 6 退出. True when the
    // window is to close.
    bool Button1Click(int tag);

    QString Caption = QStringLiteral("编辑管道参数");
    ComboBoxState cbb_Pipe; // its text is the name a save uses
    EditState edt_Pre{QStringLiteral("dn")};
    ComboBoxState cbb_PipeType;
    QString lbl_HW = QStringLiteral("曼宁粗糙系数n：");
    EditState edt_HW{QStringLiteral("0.013")};
    QString edt_HWHint = QStringLiteral("曼宁公式的粗糙系数n（0.005～0.05），如塑料管0.010、"
                                        "铸铁管与混凝土管0.013、钢管0.012");
    QStringList gridHeader{QStringLiteral("管径"), QStringLiteral("计算内径(mm)")};
    QList<PipeGridRow> rows;
    int currentRow = -1;

    // After a checked write of a series: the material lists elsewhere can take up a new name.
    std::function<void(const QString& name)> onSaved;

private:
    void Save();
    // Each points a balloon at what cannot be written and answers false.
    bool CheckName(const QString& name);
    bool CheckGrid();
    void Refuse(const QString& control, const QString& text);

    PipeSources sources_;
    UserPrompts& prompts_;
    IniFile seen_; // the custom pipe file as this window last read it
};
