#include "models/main_window_detail_host.h"

#include "models/network_swmm.h"
#include "storage/formulas/user_formula_entries.h"

#include "common/number_text.h"
#include "engine/design/input_texts.h"
#include "models/main_window_model.h"

MainWindowDetailHost::MainWindowDetailHost(MainWindowModel& model, UserPrompts& prompts)
    : model_(model),
      calculator_(model.Controls(), model.Choice().CityFormulas(), model.Calculation().Store(),
                  model.Calculation().Pipes(), &prompts) {}

DetailFileSettings MainWindowDetailHost::CurrentSettings() const {
    const MainWindowControls& c = model_.Controls();
    return {c.cbb_Province.SelectedText(), c.cbb_City.SelectedText(), c.EditRepeatYear.text,
            c.EditStormTime.text,          c.cbb_Pipe.SelectedText(), c.chk_CalcByInner.checked,
            c.EditHengGuanPoDu.text};
}

void MainWindowDetailHost::ApplySettings(const DetailFileSettings& s) {
    MainWindowControls& c = model_.Controls();
    FormulaChoice& choice = model_.Choice();
    // A place the lists do not hold keeps the current one, as choosing from the list would.
    const auto choose = [](ComboBoxState& box, const QStringList& names, const QString& name) {
        const int index = name.isEmpty() ? -1 : int(names.indexOf(name));
        if (index < 0)
            return false;
        box.items = names;
        box.Select(index);
        return true;
    };
    if (choose(c.cbb_Province, choice.ProvinceCatalogue().Names(), s.province))
        choice.cbb_ProvinceChange();
    if (choose(c.cbb_City, choice.CityCatalogue().Names(), s.city))
        choice.cbb_CityChange();
    c.EditRepeatYear.text = s.repeatYearText;
    c.EditStormTime.text = s.t1Text;
    if (const int material = int(c.cbb_Pipe.items.indexOf(s.defaultMaterial)); material >= 0)
        c.cbb_Pipe.Select(material);
    c.chk_CalcByInner.checked = s.byInner;
    c.EditHengGuanPoDu.text = s.defaultSlopeText;
    model_.Calculation().cbb_PipeChange();
}

DetailRunSettings MainWindowDetailHost::RunSettings() const {
    const MainWindowControls& c = model_.Controls();
    return {ParseNumber(c.EditStormTime.text).value_or(0), c.EditHengGuanPoDu.text,
            c.chk_CalcByInner.checked};
}

const PipeCatalogue& MainWindowDetailHost::Pipes() const {
    return model_.Calculation().Pipes();
}

FileFolders& MainWindowDetailHost::Folders() {
    return model_.Folders();
}

SegmentWindowDefaults MainWindowDetailHost::SegmentDefaults() const {
    const MainWindowControls& c = model_.Controls();
    return {c.cbb_Pipe.items,
            c.cbb_Pipe.itemIndex,
            c.EditHengGuanPoDu.text,
            c.EditRepeatYear.text,
            c.EditGouKuan.text,
            c.EditGouCuCaoXiShu.text,
            ModeDefaultTexts(CalcMode::OutdoorDetailed).slope};
}

DetailResultInputs MainWindowDetailHost::ResultInputs() const {
    DetailResultInputs inputs = DetailHost::ResultInputs();
    for (const std::unique_ptr<TFormulaObject>& formula : model_.Choice().CityFormulas())
        inputs.formulas.push_back(*formula);
    const MainWindowControls& c = model_.Controls();
    inputs.pickedItem = c.ComboBoxFormulaInCity.SelectedText();
    if (const TFormulaObject* picked = c.ComboBoxFormulaInCity.SelectedFormula())
        inputs.picked = *picked;
    inputs.mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    return inputs;
}

Result<QString> MainWindowDetailHost::ChainSwmmText(const SegmentList& segments,
                                                    bool allowExtrapolation) {
    const MainWindowControls& c = model_.Controls();
    const ChainSwmmPlace place = MainWindowPlace(c, RunSettings().t1_min);
    return ::ChainSwmmText(model_.Database(),
                           ReadUserFormulaEntries(model_.Choice().UserFormulaLines()),
                           model_.Calculation().Store(), model_.Calculation().Pipes(), place,
                           segments, segments.empty() ? 0 : segments[0].D_重现期_y,
                           ChicagoStormInputs{}, SwmmSettings{}, allowExtrapolation);
}
