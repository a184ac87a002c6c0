#pragma once

#include "models/control_state.h"
#include "models/detail_calc_model.h"
#include "engine/detail/segment_table.h"

#include <QList>
#include <QString>

#include <optional>

class UserPrompts;

enum class SegmentWindowMode { Add, Insert, Modify };

// The rows of the segment window below the material row, in the order they stack.
enum class SegmentWindowRow { Diameter, Depth, Width, SideSlope, Roughness, Slope, AddedFlow };

// TFormAddDetailData without the window: its edits, lists, the rows shown for the chosen
// material and the check of what was typed. The window renders it and places the visible rows
// one pitch apart in the order of VisibleRows.
class SegmentWindowModel {
public:
    explicit SegmentWindowModel(UserPrompts& prompts) : prompts_(&prompts) {}

    SegmentWindowMode mode = SegmentWindowMode::Add;
    QString caption;       // "添加数据", "插入数据", "修改数据"
    QString buttonCaption; // "添加", "插入", "修改"
    EditState edt_PipeLength{u"30"_qs};
    ComboBoxState cbb_PipeLengthUnit;
    EditState edt_WaterArea{u"1000"_qs};
    ComboBoxState cbb_WaterAreaUnit;
    EditState edt_RepeatYear{u"3"_qs};
    EditState edt_JingLiuXiShu{u"0.65"_qs};
    ComboBoxState cbb_Pipe;
    ComboBoxState cbb_Diameter;
    EditState EditGouShen{u"0.50"_qs};
    EditState EditGouKuan{u"0.40"_qs};
    EditState EditBianPoXiShu{u"2.00"_qs};
    EditState EditGouCuCaoXiShu{u"0.013"_qs};
    EditState edt_HengGuanPoDu{u"10"_qs};
    EditState edt_ZhuanFlow{u"0"_qs};
    QString slopeLabel; // "管道坡度:" or "明沟坡度"

    // Fresh window for adding or inserting, with what the main window holds.
    void Open(SegmentWindowMode openMode, const SegmentWindowDefaults& defaults,
              const PipeCatalogue& pipes);
    // Fresh window for modifying a segment, filled from its record (full precision: a value
    // the user does not touch is stored back unchanged).
    void OpenForModify(const TDetailCalcData& segment, const SegmentWindowDefaults& defaults,
                       const PipeCatalogue& pipes);

    // The material changed: the rows and, for a pipe, the sizes of its series.
    void cbb_PipeChange();
    // The rows shown below the material row, top to bottom.
    QList<SegmentWindowRow> VisibleRows() const;

    // Reads and checks the inputs. A refused field gets the balloon and nothing is handed over.
    // Accepted fields are written back as their shortest text.
    std::optional<SegmentInput> btn_AddClick();

private:
    bool ReadSegmentField(EditState& edit, const QString& editName, const QString& label,
                          double& value);
    void Reset(SegmentWindowMode openMode, const SegmentWindowDefaults& defaults,
               const PipeCatalogue& pipes);

    UserPrompts* prompts_;
    std::shared_ptr<const PipeSeriesSource> pipes_;
    // A new segment starts from the default slope of its own kind: a slope typed for a ditch
    // does not carry over to a pipe chosen next, nor the other way round.
    QString pipeSlopeText_;
    QString ditchSlopeText_;
    bool slopeOfDitch_ = false; // the kind whose slope the edit holds
    QList<double> nominal_mm_;  // parallel to cbb_Diameter's items
    QList<double> inner_mm_;
};
