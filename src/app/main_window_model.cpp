/*
 * Carries the main window's state from start to exit: the formula choice and the calculation work
 * on one set of controls and one database, and the model drives both. The calls belong in the
 * order constructor, FormCreate, CompleteStartUp, FormDestroy, because FormCreate supplies the
 * database path that CompleteStartUp opens and FormDestroy deletes. Saved inputs come back from
 * the settings file in CompleteStartUp and return to it in FormDestroy. The calculation's
 * Initialising flag is up while the controls are filled and comes down before the model itself
 * asks for a calculation.
 */
#include "app/main_window_model.h"

#include "app/last_inputs.h"
#include "common/ini_file.h"
#include "common/rain_error.h"
#include "common/user_prompts.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The hooks capture this and look up calculation_ when they run, so the calculate hook must not
// fire before the constructor has built the calculation too.
MainWindowModel::MainWindowModel(FileLocations locations, FormulaDbSource dbSource,
                                 UserPrompts& prompts, const TextMetric& metric)
    : locations_(std::move(locations)), dbSource_(std::move(dbSource)), prompts_(prompts),
      userFormulaFile_(locations_.UserFormulaFile) {
    pipes_.db = &database_;
    pipes_.customPipeFile = locations_.CustomPipeFile;
    FormulaChoiceHooks hooks;
    hooks.calculate = [this] { calculation_->MyCalcFuncMain(); };
    // A load without lines and without an error text passes through as nullopt; with an error text
    // it becomes a RainError that names the file.
    hooks.loadUserFormulaFile = [this]() -> std::optional<QStringList> {
        QString error;
        std::optional<QStringList> lines = userFormulaFile_.Load(&error);
        if (!lines && !error.isEmpty())
            throw RainError(u"无法读取自定义公式文件 "_s + userFormulaFile_.Path() + u"："_s +
                            error);
        return lines;
    };
    choice_ = std::make_unique<FormulaChoice>(controls_, database_, prompts_, std::move(hooks));
    // Comes after choice_, whose city formulas it is given.
    calculation_ = std::make_unique<CalculationModel>(controls_, choice_->CityFormulas(), database_,
                                                      pipes_, prompts_, metric);
    calculation_->Initialising = true;
}

// The database is closed first because Windows refuses to delete a file that is still open. After
// FormDestroy the path is empty and the removal is skipped; this covers a model destroyed without
// that call.
MainWindowModel::~MainWindowModel() {
    database_.Close();
    if (!formulaDbFile_.isEmpty())
        QFile::remove(formulaDbFile_);
}

void MainWindowModel::ShowError(const QString& text) {
    prompts_.ShowMessage(u"出错："_s + text, u"错误"_s, MessageIcon::Error);
}

void MainWindowModel::FormCreate() {
    calculation_->Initialising = true;
    MovePicturesLeftByUpdate(locations_);
    QString error;
    formulaDbFile_ = dbSource_.writeToFile ? dbSource_.writeToFile(&error) : QString();
}

bool MainWindowModel::CompleteStartUp(bool restoreLastInputs) {
    // A wrong version returns false without a message, so the caller has to tell the user itself.
    if (auto failure = database_.Open(formulaDbFile_, dbSource_.passPhrase)) {
        if (failure->kind != FormulaDbOpenError::Kind::WrongVersion)
            prompts_.ShowMessage(failure->UserText(), failure->Caption(), MessageIcon::Error);
        return false;
    }
    // A RainError from one of these steps skips the remaining ones and is shown, but the start-up
    // still goes on and ends with true.
    try {
        choice_->BuildProvinceList();
        ReportUserFileProblems();
        LoadPipeMaterials();
        calculation_->RadioButton1Click(int(CalcMode::RoofSingleDrain));
        calculation_->Initialising = false;
        calculation_->MyCalcFuncMain();
    } catch (const RainError& e) {
        ShowError(e.message());
    }
    caption_ = u"澜衡雨强通Ver"_s + ProgramVersion();

    // The flag goes up again while the restore changes controls one by one and runs their handlers
    // on half-restored inputs.
    calculation_->Initialising = true;
    controls_.cbb_Province.enabled = true;
    controls_.cbb_City.enabled = true;
    bool restored = true;
    if (restoreLastInputs) {
        try {
            RestoreLastInputs();
        } catch (const RainError& e) {
            restored = false;
            // Reported as any unexpected error of the program is: under the program's name.
            prompts_.ShowMessage(e.message(), u"澜衡雨强通"_s, MessageIcon::Error);
        }
    }
    calculation_->Initialising = false;
    // After a failed restore the closing calculation is left out, since the controls may hold a
    // mixture of old and restored values.
    if (restored) {
        try {
            calculation_->MyCalcFuncMain();
        } catch (const RainError&) {
            // The first calculation has shown what is wrong; the repeat stays quiet.
        }
    }
    return true;
}

// The last reported list is remembered, so the same problems are not shown twice in a row; a list
// that differs in one line is shown again.
void MainWindowModel::ReportUserFileProblems() {
    const QStringList problems = choice_->UserFileProblems();
    if (problems.isEmpty() || problems == reportedProblems_)
        return;
    reportedProblems_ = problems;
    prompts_.ShowMessage(u"自定义公式文件 "_s + userFormulaFile_.Path() +
                             u" 中有格式不对的行，这些行已跳过，其余公式照常使用：\r\n"_s +
                             problems.join(u"\r\n"_s),
                         u"提示"_s, MessageIcon::Warning);
}

void MainWindowModel::LoadPipeMaterials() {
    controls_.cbb_Pipe.items = PipeMaterialList(pipes_);
    controls_.cbb_Pipe.itemIndex = -1;
    if (!controls_.cbb_Pipe.items.isEmpty())
        controls_.cbb_Pipe.Select(0);
}

// Acts like a user's click: the handler runs on a real change, and after the box has its new
// state, so that it reads the new value.
void MainWindowModel::SetChecked(CheckBoxState& box, bool checked,
                                 const std::function<void()>& onClick) {
    if (box.checked == checked)
        return;
    box.checked = checked;
    onClick();
}

// The order matters: the province's handler runs before the city is looked up, and the city's
// handler before the formula is selected, because each later choice is made in the list that
// belongs to the earlier one.
void MainWindowModel::RestoreLastInputs() {
    const LastInputs in = ReadLastInputs(IniFile::Load(locations_.OptionsFile));
    MainWindowControls& c = controls_;

    c.menu_ShowAreaDefineChecked = in.showAreaPicture;
    // A saved mode outside 1 to 4, such as 0 or 5, is ignored and the window keeps the mode set
    // earlier in the start-up.
    if (in.calcMode >= 1 && in.calcMode <= 4) {
        calculation_->RadioButton1Click(in.calcMode);
    }
    SetChecked(c.chk_ShowMainFOnly, in.mainFormulaFirst,
               [this] { choice_->chk_ShowMainFOnlyClick(); });
    SetChecked(c.chk_CalcByInner, in.calcByInner, [this] { calculation_->cbb_PipeChange(); });

    // The text and the list position are set together. A period that is not in the list gives
    // indexOf -1, so the list has no selection while the edit keeps the typed value.
    if (!in.repeatYear.trimmed().isEmpty()) {
        c.EditRepeatYear.text = in.repeatYear;
        c.ComboBoxRepeatYear.itemIndex = int(c.ComboBoxRepeatYear.items.indexOf(in.repeatYear));
    }
    const std::pair<const QString*, EditState*> texts[] = {
        {&in.stormTime, &c.EditStormTime},       {&in.flowK, &c.EditFlowK},
        {&in.flowArea, &c.EditFlowArea},         {&in.runoffCoefficient, &c.EditRunoffCoefficient},
        {&in.hengGuanPoDu, &c.EditHengGuanPoDu}, {&in.xuanDiaoGuanPoDu, &c.EditXuanDiaoGuanPoDu},
        {&in.pipeNum, &c.EditPipeNum},
    };
    // A blank saved value leaves the edit's present text in place.
    for (const auto& [value, edit] : texts)
        if (!value->trimmed().isEmpty())
            edit->text = *value;
    // Unlike the texts above, these two are copied even when blank.
    c.EditGouKuan.text = in.gouKuan;
    c.EditGouCuCaoXiShu.text = in.gouCuCaoXiShu;

    // SaveLastInputs writes -1 for no selection. The pipe is remembered by its position in the
    // list, not by its name.
    if (in.pipeIndex != -1) {
        c.cbb_Pipe.itemIndex = -1;
        c.cbb_Pipe.Select(in.pipeIndex);
        calculation_->cbb_PipeChange();
    }

    if (!in.province.trimmed().isEmpty())
        c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(in.province)));
    // Without a province the first one is taken and the restore ends here, because the saved city
    // and formula position belong to the province that was not found.
    if (!c.cbb_Province.HasSelection()) {
        c.cbb_Province.Select(0);
        choice_->cbb_ProvinceChange();
        return;
    }
    choice_->cbb_ProvinceChange();
    if (!in.city.trimmed().isEmpty())
        c.cbb_City.Select(int(c.cbb_City.items.indexOf(in.city)));
    // The same holds for the city: the saved formula position counts within that city's list, so
    // it is not applied to another city.
    if (!c.cbb_City.HasSelection()) {
        c.cbb_City.Select(0);
        choice_->cbb_CityChange();
        return;
    }
    choice_->cbb_CityChange();
    // No change handler: the calculation that ends the start-up uses this formula.
    c.ComboBoxFormulaInCity.itemIndex = -1;
    c.ComboBoxFormulaInCity.Select(in.formulaIndex);
}

void MainWindowModel::SaveLastInputs() {
    const MainWindowControls& c = controls_;
    LastInputs out;
    out.mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    out.calcByInner = c.chk_CalcByInner.checked;
    out.province = c.cbb_Province.SelectedText();
    out.city = c.cbb_City.SelectedText();
    out.formulaIndex =
        c.ComboBoxFormulaInCity.HasSelection() ? c.ComboBoxFormulaInCity.itemIndex : -1;
    out.repeatYear = c.EditRepeatYear.text;
    out.stormTime = c.EditStormTime.text;
    out.flowK = c.EditFlowK.text;
    out.flowArea = c.EditFlowArea.text;
    out.runoffCoefficient = c.EditRunoffCoefficient.text;
    out.showAreaPicture = c.menu_ShowAreaDefineChecked;
    out.hengGuanPoDu = c.EditHengGuanPoDu.text;
    out.xuanDiaoGuanPoDu = c.EditXuanDiaoGuanPoDu.text;
    out.pipeNum = c.EditPipeNum.text;
    out.pipeIndex = c.cbb_Pipe.HasSelection() ? c.cbb_Pipe.itemIndex : -1;
    out.gouKuan = c.EditGouKuan.text;
    out.gouCuCaoXiShu = c.EditGouCuCaoXiShu.text;
    out.calcMode = c.CalcMode();

    // The file is loaded before it is written, so entries that WriteLastInputs does not set are
    // kept.
    IniFile ini = IniFile::Load(locations_.OptionsFile);
    WriteLastInputs(ini, out);
    QString error;
    if (!ini.Save(locations_.OptionsFile, &error))
        prompts_.ShowMessage(u"无法保存设置文件 "_s + locations_.OptionsFile + u"："_s + error,
                             u"提示"_s, MessageIcon::Warning);
}

void MainWindowModel::FormDestroy() {
    database_.Close();
    SaveLastInputs();
    // Clearing the path keeps the destructor from removing the file a second time.
    if (!formulaDbFile_.isEmpty()) {
        QFile::remove(formulaDbFile_);
        formulaDbFile_.clear();
    }
}
