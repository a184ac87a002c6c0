#include "models/main_window_model.h"

#include "common/ini_file.h"
#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "storage/files/last_inputs.h"

#include <QFile>

using namespace Qt::StringLiterals;

MainWindowModel::MainWindowModel(FileLocations locations, FormulaDbSource dbSource,
                                 UserPrompts& prompts, const TextMetric& metric)
    : locations_(std::move(locations)), folders_(locations_.OptionsFile),
      dbSource_(std::move(dbSource)), prompts_(prompts),
      userFormulaFile_(locations_.UserFormulaFile) {
    pipes_.db = &database_;
    pipes_.customPipeFile = locations_.CustomPipeFile;
    FormulaChoiceHooks hooks;
    hooks.calculate = [this] { calculation_->MyCalcFuncMain(); };
    hooks.showAreaPicture = [this](const QString& province, const QString& city) {
        if (showAreaPicture)
            showAreaPicture(province, city);
    };
    hooks.loadUserFormulaFile = [this]() -> std::optional<QStringList> {
        QString error;
        std::optional<QStringList> lines = userFormulaFile_.Load(&error);
        if (!lines && !error.isEmpty())
            throw RainError(u"无法读取自定义公式文件 "_s + userFormulaFile_.Path() + u"："_s +
                            error);
        return lines;
    };
    // The formula in use may be one of them or derived from them; either belongs to the old city.
    hooks.formulasFreed = [this] {
        if (calculation_)
            calculation_->CurrentFormula = nullptr;
    };
    choice_ = std::make_unique<FormulaChoice>(controls_, database_, prompts_, std::move(hooks));
    calculation_ = std::make_unique<CalculationModel>(controls_, choice_->CityFormulas(), database_,
                                                      pipes_, prompts_, metric);
    calculation_->Initialising = true;
}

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
    formulaDbWriteError_.clear();
    formulaDbFile_ =
        dbSource_.writeToFile ? dbSource_.writeToFile(&formulaDbWriteError_) : QString();
}

bool MainWindowModel::CompleteStartUp(bool restoreLastInputs) {
    // Without its copy the database cannot open; say why the copy failed rather than blaming
    // the program's files.
    if (formulaDbFile_.isEmpty() && !formulaDbWriteError_.isEmpty()) {
        ShowError(formulaDbWriteError_);
        return false;
    }
    if (auto failure = database_.Open(formulaDbFile_, dbSource_.passPhrase)) {
        // The program ends here; it never ends without saying why.
        if (failure->kind == FormulaDbOpenError::Kind::WrongVersion)
            prompts_.ShowMessage(
                u"公式数据库的版本（%1）与程序的版本（%2）不一致，程序无法启动。"
                u"请重新下载新程序文件！"_s.arg(failure->message, ProgramVersion()),
                u"错误"_s, MessageIcon::Error);
        else
            prompts_.ShowMessage(failure->UserText(), failure->Caption(), MessageIcon::Error);
        return false;
    }
    // A database written to a file for this run (a test's) is removed at once: the connection
    // keeps reading it after its name is gone, so nothing is left however the program ends.
    // Where an open file cannot be removed, the shutdown removes it.
    if (QFile::remove(formulaDbFile_))
        formulaDbFile_.clear();
    bool listsBuilt = true;
    try {
        choice_->BuildProvinceList();
        ReportUserFileProblems();
        LoadPipeMaterials();
        ApplyMode(1);
        calculation_->Initialising = false;
        calculation_->MyCalcFuncMain();
    } catch (const RainError& e) {
        listsBuilt = false;
        ShowError(e.message());
    }
    caption_ = u"澜衡雨强通Ver"_s + ProgramVersion();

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
        lastInputsRestored_ = listsBuilt && restored;
    }
    calculation_->Initialising = false;
    if (restored) {
        try {
            calculation_->MyCalcFuncMain();
        } catch (const RainError&) {
            // The first calculation has shown what is wrong; the repeat stays quiet.
        }
    }
    return true;
}

void MainWindowModel::ReportUserFileProblems() {
    if (const QString& warning = userFormulaFile_.DecodeWarning();
        !warning.isEmpty() && warning != reportedDecodeWarning_) {
        reportedDecodeWarning_ = warning;
        prompts_.ShowMessage(warning, u"提示"_s, MessageIcon::Warning);
    }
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
    controls_.cbb_Pipe.items = Pipes().MaterialList();
    controls_.cbb_Pipe.itemIndex = -1;
    if (!controls_.cbb_Pipe.items.isEmpty())
        controls_.cbb_Pipe.Select(0);
}

void MainWindowModel::ReloadPipeMaterials() {
    ComboBoxState& box = controls_.cbb_Pipe;
    const QString selected = box.SelectedText();
    QStringList pipesOnly = box.items;
    ToggleDitchItems(pipesOnly, true);
    const bool withDitchKinds = pipesOnly.size() != box.items.size();
    box.items = Pipes().MaterialList();
    if (withDitchKinds)
        ToggleDitchItems(box.items, false);
    box.Select(int(box.items.indexOf(selected)));
    calculation_->cbb_PipeChange();
}

void MainWindowModel::SetChecked(CheckBoxState& box, bool checked,
                                 const std::function<void()>& onClick) {
    if (box.checked == checked)
        return;
    box.checked = checked;
    onClick();
}

void MainWindowModel::ApplyMode(int mode) {
    calculation_->RadioButton1Click(mode);
    KeepReturnPeriodListInStep();
}

void MainWindowModel::KeepReturnPeriodListInStep() {
    MainWindowControls& c = controls_;
    ComboBoxState& years = c.ComboBoxRepeatYear;
    if (!years.visible)
        return;
    // The mode's default P when the list offers it, else the period the list shows.
    const int index = int(years.items.indexOf(c.EditRepeatYear.text));
    if (index >= 0)
        years.Select(index);
    else if (years.HasSelection())
        c.EditRepeatYear.text = years.SelectedText();
}

void MainWindowModel::ModeButtonClick(int mode) {
    // The mode switch calculates at its end; hold that until the return period is in step.
    const bool wasInitialising = calculation_->Initialising;
    calculation_->Initialising = true;
    ApplyMode(mode);
    calculation_->Initialising = wasInitialising;
    calculation_->MyCalcFuncMain();
}

void MainWindowModel::ComboBoxRepeatYearChange() {
    if (controls_.ComboBoxRepeatYear.HasSelection())
        controls_.EditRepeatYear.text = controls_.ComboBoxRepeatYear.SelectedText();
    calculation_->MyCalcFuncMain();
}

// Province, city and formula come back first, while no handler calculates, and the other inputs
// after them: the city change fills the return-period list and the mode switch writes its
// defaults, and either would otherwise overwrite a restored value.
void MainWindowModel::RestoreLastInputs() {
    const LastInputs in = ReadLastInputs(IniFile::Load(locations_.OptionsFile));
    MainWindowControls& c = controls_;

    c.menu_ShowAreaDefineChecked = in.showAreaPicture;

    bool placeRestored = false;
    if (!in.province.trimmed().isEmpty())
        c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(in.province)));
    if (!c.cbb_Province.HasSelection()) {
        c.cbb_Province.Select(0);
        choice_->cbb_ProvinceChange();
    } else {
        choice_->cbb_ProvinceChange();
        if (!in.city.trimmed().isEmpty())
            c.cbb_City.Select(int(c.cbb_City.items.indexOf(in.city)));
        if (!c.cbb_City.HasSelection())
            c.cbb_City.Select(0);
        else
            placeRestored = true;
        choice_->cbb_CityChange();
    }
    // A city without a general formula would undo the tick with a warning; such a saved tick
    // cannot be honoured, so it is dropped quietly.
    const bool mainFormulaFirst = in.mainFormulaFirst && choice_->SelectedCityHasGeneralFormula();
    SetChecked(c.chk_ShowMainFOnly, mainFormulaFirst,
               [this] { choice_->chk_ShowMainFOnlyClick(); });
    if (placeRestored) {
        // No change handler: the calculation that ends the start-up uses this formula.
        c.ComboBoxFormulaInCity.itemIndex = -1;
        c.ComboBoxFormulaInCity.Select(in.formulaIndex);
    }

    if (in.calcMode >= 1 && in.calcMode <= 4)
        ApplyMode(in.calcMode);
    SetChecked(c.chk_CalcByInner, in.calcByInner, [this] { calculation_->cbb_PipeChange(); });

    if (!in.repeatYear.trimmed().isEmpty()) {
        ComboBoxState& years = c.ComboBoxRepeatYear;
        const int index = int(years.items.indexOf(in.repeatYear));
        // Under a return-period list only a period the list offers comes back.
        if (!years.visible || index >= 0) {
            c.EditRepeatYear.text = in.repeatYear;
            years.itemIndex = index;
            if (index >= 0)
                years.Select(index);
        }
    }
    const std::pair<const QString*, EditState*> texts[] = {
        {&in.stormTime, &c.EditStormTime},       {&in.flowK, &c.EditFlowK},
        {&in.flowArea, &c.EditFlowArea},         {&in.runoffCoefficient, &c.EditRunoffCoefficient},
        {&in.hengGuanPoDu, &c.EditHengGuanPoDu}, {&in.xuanDiaoGuanPoDu, &c.EditXuanDiaoGuanPoDu},
        {&in.pipeNum, &c.EditPipeNum},
    };
    for (const auto& [value, edit] : texts)
        if (!value->trimmed().isEmpty())
            edit->text = *value;
    c.EditGouKuan.text = in.gouKuan;
    c.EditGouCuCaoXiShu.text = in.gouCuCaoXiShu;

    // By name when the file has one; a file of an older version only has the position.
    if (!in.pipeName.isEmpty()) {
        c.cbb_Pipe.itemIndex = -1;
        c.cbb_Pipe.Select(int(c.cbb_Pipe.items.indexOf(in.pipeName)));
        calculation_->cbb_PipeChange();
    } else if (in.pipeIndex != -1) {
        c.cbb_Pipe.itemIndex = -1;
        c.cbb_Pipe.Select(in.pipeIndex);
        calculation_->cbb_PipeChange();
    }
}

void MainWindowModel::SaveLastInputs() {
    if (!lastInputsRestored_)
        return;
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
    out.pipeName = c.cbb_Pipe.SelectedText();
    out.gouKuan = c.EditGouKuan.text;
    out.gouCuCaoXiShu = c.EditGouCuCaoXiShu.text;
    out.calcMode = c.CalcMode();

    // Into the file as it is now, under its lock: what another window saved stays.
    QString error;
    if (!IniFile::Update(
            locations_.OptionsFile,
            [&out](IniFile& ini, QString*) {
                WriteLastInputs(ini, out);
                return true;
            },
            &error))
        prompts_.ShowMessage(u"无法保存设置文件 "_s + locations_.OptionsFile + u"："_s + error,
                             u"提示"_s, MessageIcon::Warning);
}

void MainWindowModel::FormDestroy() {
    database_.Close();
    SaveLastInputs();
    if (!formulaDbFile_.isEmpty()) {
        QFile::remove(formulaDbFile_);
        formulaDbFile_.clear();
    }
}

const PipeCatalogue& MainWindowModel::Pipes() const {
    return calculation_->Pipes();
}
