// The main window's tools menu, pipe parameter editor and formula editor.
#include "ui/main_window.h"

#include "ui/add_modify_formula_window.h"
#include "ui/balloon_hint.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/rect_ditch_calc_window.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

std::unique_ptr<TFormPipeCalc> TFormStormCalc::MakePipeTool() {
    auto tool = std::make_unique<TFormPipeCalc>(model_.PipeFiles(), prompts_.Script(), this);
    const MainWindowControls& c = model_.Controls();
    tool->Open(c.cbb_Pipe.items, c.cbb_Pipe.itemIndex, c.EditHengGuanPoDu.text,
               model_.Calculation().AllData.A_雨水流量_ls);
    return tool;
}

void TFormStormCalc::SmallToolClick(int tag) {
    if (!startUpDone_)
        return;
    if (tag == 1) {
        MakePipeTool()->exec();
    } else {
        TFormRectDitchCalc tool(prompts_.Script(), this);
        tool.exec();
    }
}

TFormPipeInfo* TFormStormCalc::PipeInfoWindow() {
    if (!pipeInfoWindow_) {
        pipeInfoWindow_ = new TFormPipeInfo(model_.PipeFiles(), prompts_.Script(), this);
        // A new name joins the material list at once rather than at the next start.
        connect(pipeInfoWindow_, &TFormPipeInfo::saved, this,
                [this] { HandleTool([this] { model_.ReloadPipeMaterials(); }); });
        const MainWindowControls& c = model_.Controls();
        pipeInfoWindow_->FormCreate(c.cbb_Pipe.items, c.cbb_Pipe.itemIndex);
    }
    return pipeInfoWindow_;
}

void TFormStormCalc::menu_PipeInfoClick() {
    if (startUpDone_)
        PipeInfoWindow()->exec();
}

TFormAddModifyFormula* TFormStormCalc::EditorWindow() {
    if (!editorWindow_) {
        editorWindow_ = new TFormAddModifyFormula(*formulaEditor_, prompts_.Script(), this);
        editorPrompts_.SetDialog(&editorWindow_->Prompts());
    }
    return editorWindow_;
}

void TFormStormCalc::buttonAddClick(int tag) {
    // Saving rebuilds and reselects the lists, which the window then shows.
    HandleTool([this, tag] {
        if (formulaEditor_->buttonAddClick(tag))
            EditorWindow()->Execute();
    });
}

void TFormStormCalc::Menu_DelCurrentFormulaClick() {
    HandleTool([this] { formulaEditor_->Menu_DelCurrentFormulaClick(); });
}

void TFormStormCalc::ToolWindowsTour(const QString& dir) {
    const auto shot = [&dir](QWidget* w, const QString& name) {
        QApplication::processEvents();
        w->grab().save(QDir(dir).filePath(name + u".png"_s));
    };
    HandleTool([this] { model_.ModeButtonClick(3); });
    {
        std::unique_ptr<TFormPipeCalc> tool = MakePipeTool();
        tool->show();
        shot(tool.get(), u"pipe-tool"_s);
        tool->Model().rb_ByDiameter.checked = true;
        tool->Model().rb_ByPoDu.checked = false;
        tool->Model().rb_ByPoDuClick();
        tool->Model().cbb_Diameter.Select(0);
        tool->Model().btn_CalcClick();
        tool->Render();
        shot(tool.get(), u"pipe-tool-by-size"_s);
    }
    {
        TFormRectDitchCalc tool(nullptr, this);
        tool.show();
        shot(&tool, u"ditch-tool"_s);
        RectDitchCalcModel& m = tool.Model();
        m.cbb_GouStyleList.Select(1);
        m.cbb_GouStyleListChange();
        m.rb_ByLiuLiang.checked = true;
        m.rb_ByShuiShen.checked = false;
        m.rb_ByShuiShenClick();
        m.btn_CalcClick();
        tool.Render();
        shot(&tool, u"ditch-tool-trapezoid"_s);
        m.edt_GouKuan.text = u"0"_s;
        m.btn_CalcClick();
        tool.Render();
        // The balloon is a window of its own: the screen shows both.
        QApplication::processEvents();
        const QRect area = tool.frameGeometry().united(
            tool.findChild<BalloonHint*>(u"BalloonHint1"_s)->geometry());
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(dir).filePath(u"ditch-tool-refused.png"_s));
    }
    TFormPipeInfo* pipes = PipeInfoWindow();
    pipes->show();
    shot(pipes, u"pipe-editor"_s);
    pipes->hide();

    // 修改 needs a formula the user picked: the first province whose first city has one.
    MainWindowControls& c = model_.Controls();
    for (int p = 0; p < c.cbb_Province.items.size() && !formulaEditor_->CanModifyOrDelete(); ++p)
        HandleTool([this, &c, p] {
            c.cbb_Province.Select(p);
            model_.Choice().cbb_ProvinceChange();
        });
    TFormAddModifyFormula* editor = EditorWindow();
    for (int tag : {1, 2}) {
        if (!formulaEditor_->buttonAddClick(tag))
            continue;
        editor->Prepare();
        editor->show();
        shot(editor, tag == 1 ? u"formula-editor-add"_s : u"formula-editor-modify"_s);
    }
    formulaEditor_->CheckBoxShare.checked = true;
    formulaEditor_->CheckBoxShareClick();
    editor->Render();
    shot(editor, u"formula-editor-share"_s);
    formulaEditor_->CheckBoxShare.checked = false;
    formulaEditor_->CheckBoxShareClick();
    editor->hide();
}
