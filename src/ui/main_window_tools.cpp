// The main window's tools menu, pipe parameter editor and formula editor.
#include "ui/main_window.h"

#include "models/formula_fit_model.h"
#include "ui/add_modify_formula_window.h"
#include "ui/file_dialogs.h"
#include "ui/formula_table_dialog.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/rect_ditch_calc_window.h"

#include <QFileInfo>
#include <QInputDialog>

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
        editorWindow_ =
            new TFormAddModifyFormula(*formulaEditor_, prompts_.Script(), model_.Folders(), this);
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

void TFormStormCalc::AddFittedFormula(const FittedFormulaDraft& draft) {
    HandleTool([this, draft] {
        if (formulaEditor_->AddFilledIn(draft.unit, draft.a1, draft.c, draft.b, draft.n,
                                        draft.source))
            EditorWindow()->Execute();
    });
}

void TFormStormCalc::Menu_DelCurrentFormulaClick() {
    HandleTool([this] { formulaEditor_->Menu_DelCurrentFormulaClick(); });
}

void TFormStormCalc::ExportFormulaTableClick() {
    if (!startUpDone_)
        return;
    const QString city = model_.Choice().SelectedProvince() + u'-' + model_.Choice().SelectedCity();
    const QStringList scopes{u"全部公式"_s, u"当前城市（"_s + city + u"）的公式"_s,
                             u"自定义公式"_s};
    bool chosen = false;
    const QString scope = QInputDialog::getItem(this, u"导出公式表"_s, u"导出哪些公式："_s, scopes,
                                                0, false, &chosen);
    if (!chosen)
        return;
    const QString path =
        AskSaveFile(this, model_.Folders(), u"导出公式表"_s, u"暴雨强度公式.xlsx"_s,
                    {u"Excel 工作簿 (*.xlsx)"_s, u"CSV 表格 (*.csv)"_s});
    if (path.isEmpty())
        return;
    const auto which = FormulaTableModel::Scope(scopes.indexOf(scope));
    const Result<int> written = formulaTables_->Export(path, which);
    if (!written)
        prompts_.ShowMessage(written.error().Shown(), u"错误"_s, MessageIcon::Error);
    else
        prompts_.ShowMessage(u"已导出 %1 个公式到 %2"_s.arg(*written).arg(path), u"导出公式表"_s,
                             MessageIcon::Information);
}

void TFormStormCalc::ImportFormulaTableClick() {
    if (!startUpDone_)
        return;
    const QString path = AskOpenFile(this, model_.Folders(), u"导入公式表"_s,
                                     {u"表格 (*.csv *.xlsx)"_s, u"所有文件 (*)"_s});
    if (path.isEmpty())
        return;
    if (const Status previewed = formulaTables_->Preview(path); !previewed) {
        prompts_.ShowMessage(previewed.error().Shown(), u"错误"_s, MessageIcon::Error);
        return;
    }
    FormulaImportDialog dialog(*formulaTables_, QFileInfo(path).fileName(), this);
    // What is written is what the preview shows; read before the write makes it the file's.
    const bool changes = formulaTables_->HasChanges();
    const QString summary = formulaTables_->Summary();
    if (dialog.exec() == QDialog::Accepted) {
        Render();
        if (changes)
            prompts_.ShowMessage(u"已写入自定义公式文件。"_s + summary, u"导入公式表"_s,
                                 MessageIcon::Information);
    }
}
