#include "models/add_modify_formula_model.h"

#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "engine/formula/formula_texts.h"
#include "models/formula_choice.h"
#include "storage/formulas/user_formula_file.h"
#include "storage/formulas/user_formula_lines.h"

#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBalloonMs = 1500;
constexpr int kHeightWithShare = 391;
constexpr int kHeightWithoutShare = 250;
constexpr qint32 kUnitValues[] = {0x11, 0x22, 0x32};

bool IsFormulaLine(const QString& line) {
    return ClassifyUserLine(line) == UserLineKind::Formula;
}

QString FirstField(const QString& line) {
    return SplitUserLineTrimmed(line).value(0);
}

void RemoveLinesOfId(QStringList& lines, const QString& id) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (IsFormulaLine(lines[i]) && FirstField(lines[i]) == id)
            lines.removeAt(i);
    }
}

const QString kChangedElsewhere =
    u"这个公式已在另一个窗口中被修改或删除，本次没有保存。公式列表已按文件更新，请查看后再操作。"_s;

bool IsDigitOrPoint(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool IsVariable(QChar c) {
    return c.toUpper() == u'P' || c.toUpper() == u'T';
}

} // namespace

qint32 ComposeFormulaType(const EditorFormulaType& type) {
    return kUnitValues[qBound(0, type.unit, 2)] + (type.style == 1 ? 0x200 : 0x100) +
           (type.log == 1 ? 0x2000 : 0x1000);
}

std::optional<EditorFormulaType> DecodeFormulaType(qint32 type, const QString& a1) {
    if (a1.trimmed() == u"@"_s)
        return std::nullopt;
    EditorFormulaType t;
    if (type & FormulaBits::StyleTwo)
        t.style = 1;
    else if (type & FormulaBits::StyleOne)
        t.style = 0;
    else
        return std::nullopt;
    if (type & FormulaBits::CommonLog)
        t.log = 0;
    else if (type & FormulaBits::NaturalLog)
        t.log = 1;
    else
        return std::nullopt;
    // The unit decides what the value means; the symbol only how it is written.
    switch (type & FormulaBits::UnitMask) {
    case FormulaBits::UnitLSha:
        t.unit = 0;
        break;
    case FormulaBits::UnitMmMin:
        t.unit = 1;
        break;
    case FormulaBits::UnitMmH:
        t.unit = 2;
        break;
    default:
        return std::nullopt;
    }
    return t;
}

QString NextUserFormulaId(const QStringList& userFormulaLines) {
    std::set<QString> used;
    for (const QString& line : userFormulaLines) {
        if (IsFormulaLine(line))
            used.insert(FirstField(line));
    }
    int id = 50001;
    while (used.count(QString::number(id)))
        ++id;
    return QString::number(id);
}

QString ImplicitProductIn(const QString& expression) {
    const QString e = expression;
    for (qsizetype i = 0; i < e.size(); ++i) {
        if (!IsVariable(e[i]))
            continue;
        qsizetype from = i;
        while (from > 0 && IsDigitOrPoint(e[from - 1]))
            --from;
        qsizetype to = i + 1;
        while (to < e.size() && IsDigitOrPoint(e[to]))
            ++to;
        const bool numberBefore = from < i;
        if (numberBefore || to > i + 1)
            return e.mid(numberBefore ? from : i,
                         (to > i + 1 ? to : i + 1) - (numberBefore ? from : i));
    }
    return QString();
}

AddModifyFormulaModel::AddModifyFormulaModel(MainWindowControls& main, FormulaChoice& choice,
                                             UserFormulaFile& file, UserPrompts& prompts)
    : main_(main), choice_(choice), file_(file), prompts_(prompts) {
    ComboBoxType_DanWei.items = {u"暴雨强度 q (L/s·ha)"_s, u"暴雨强度 i (mm/min)"_s,
                                 u"暴雨强度 i (mm/h)"_s};
    ComboBoxType_YangShi.items = {u"样式一"_s, u"样式二"_s};
    ComboBoxType_DuiShu.items = {u"   lg"_s, u"   ln"_s};
    ComboBoxType_DanWei.Select(0);
    ComboBoxType_YangShi.Select(0);
    ComboBoxType_DuiShu.Select(0);
    ComboBoxType_YangShiChange();
}

bool AddModifyFormulaModel::CanModifyOrDelete() const {
    return main_.ButtonModifyEnabled && main_.ComboBoxFormulaInCity.SelectedFormula() != nullptr;
}

bool AddModifyFormulaModel::buttonAddClick(int tag) {
    CheckBoxShareClick();
    if (tag != 2) {
        mode_ = Mode::Add;
        modifiedId_.clear();
        Caption = u"添加"_s;
        EditProvince = EditState{};
        EditCity = EditState{};
        ComboBoxType_DanWei.Select(0);
        ComboBoxType_YangShi.Select(0);
        ComboBoxType_DuiShu.Select(0);
        Edit_a1_1.text.clear();
        Edit_c_1.text.clear();
        Edit_b_1.text.clear();
        Edit_n_1.text.clear();
        ComboBoxType_YangShiChange();
        return true;
    }

    // The formula of the selected entry, with its parameter texts as stored; the formula in use
    // may be a scratch copy with the parameters already evaluated, and it has no id.
    const TFormulaObject* formula =
        CanModifyOrDelete() ? main_.ComboBoxFormulaInCity.SelectedFormula() : nullptr;
    if (!formula)
        return false;
    const std::optional<EditorFormulaType> type =
        DecodeFormulaType(formula->Formula_Type, formula->a1);
    if (!type) {
        prompts_.ShowMessage(
            u"该公式的形式（类型%1）不能在编辑器中显示，无法修改。"_s.arg(formula->Formula_Type),
            u"提示"_s, MessageIcon::Information);
        return false;
    }
    mode_ = Mode::Modify;
    modifiedId_ = formula->id.trimmed();
    Caption = u"修改"_s;
    EditProvince = EditState{choice_.SelectedProvince(), true, false};
    EditCity = EditState{choice_.SelectedCity(), true, false};
    ComboBoxType_DanWei.Select(type->unit);
    ComboBoxType_YangShi.Select(type->style);
    ComboBoxType_DuiShu.Select(type->log);
    ComboBoxType_YangShiChange();
    Edit_a1_1.text = formula->a1;
    Edit_c_1.text = type->style == 1 ? formula->a1c : formula->c;
    Edit_b_1.text = formula->b;
    Edit_n_1.text = formula->n;
    return true;
}

bool AddModifyFormulaModel::AddFilledIn(int unit, const QString& a1, const QString& c,
                                        const QString& b, const QString& n, const QString& source) {
    buttonAddClick(1);
    ComboBoxType_DanWei.Select(unit);
    ComboBoxType_YangShiChange();
    Edit_a1_1.text = a1;
    Edit_c_1.text = c;
    Edit_b_1.text = b;
    Edit_n_1.text = n;
    filledInSource_ = source;
    return true;
}

void AddModifyFormulaModel::FormShow() {
    EditMemo.text.clear();
    EditFormulaSourth.text = filledInSource_.value_or(QString());
    filledInSource_.reset();
    ListBoxAboutFiles.clear();
    attachmentPaths.clear();
}

void AddModifyFormulaModel::ComboBoxType_YangShiChange() {
    const bool q = ComboBoxType_DanWei.itemIndex <= 0;
    const bool styleTwo = ComboBoxType_YangShi.itemIndex == 1;
    Label_qi_1.caption = q ? u"q="_s : u"i="_s;
    Label_LeftBracket_1.caption = styleTwo ? u" + "_s : u"(1+"_s;
    Label_RightBracket_1.caption = styleTwo ? QString() : u")"_s;
    Edit_a1_1.hint = q ? u"167A1"_s : u"A1"_s;
    Edit_c_1.hint = q && styleTwo ? u"167A1C"_s : u"C"_s;
    Edit_a1_1.tooltip = Edit_a1_1.hint;
    Edit_c_1.tooltip = Edit_c_1.hint;
    Label_LGLN_1.caption = ComboBoxType_DuiShu.itemIndex == 1 ? u"lnP"_s : u"lgP"_s;
}

bool AddModifyFormulaModel::CheckFields() {
    struct Field {
        const char16_t* control;
        QString name;
        QString text;
        bool expression;
    };
    const Field fields[] = {
        {u"EditProvince", u"[省/直辖市]"_s, EditProvince.text, false},
        {u"EditCity", u"[市/地]"_s, EditCity.text, false},
        {u"Edit_a1_1", u'[' + Edit_a1_1.hint + u']', Edit_a1_1.text, true},
        {u"Edit_c_1", u'[' + Edit_c_1.hint + u']', Edit_c_1.text, true},
        {u"Edit_b_1", u'[' + Edit_b_1.hint + u']', Edit_b_1.text, true},
        {u"Edit_n_1", u'[' + Edit_n_1.hint + u']', Edit_n_1.text, true},
    };
    for (const Field& f : fields) {
        const QString text = f.text.trimmed();
        QString refusal;
        // A line of the file could not be read back with a field separator, a quote or a
        // line break inside a field.
        if (text.isEmpty() || text.contains(u'|') || text.contains(u'"') || text.contains(u'\r') ||
            text.contains(u'\n'))
            refusal = Error::Of(ErrorCode::InvalidInput, f.name).Shown();
        else if (const QString product = f.expression ? ImplicitProductIn(text) : QString();
                 !product.isEmpty()) {
            QString written = product;
            for (qsizetype i = written.size() - 1; i > 0; --i) {
                if (IsVariable(written[i]) != IsVariable(written[i - 1]))
                    written.insert(i, u'*');
            }
            refusal = u"出错："_s + f.name + u"中“"_s + product + u"”请写成“"_s + written +
                      u"”，乘号不能省略！"_s;
        }
        if (!refusal.isEmpty()) {
            const QString control = QString::fromUtf16(f.control);
            prompts_.FocusControl(control);
            prompts_.ShowBalloon(control, refusal, kBalloonMs);
            return false;
        }
    }
    return true;
}

bool AddModifyFormulaModel::ButtonOKClick() {
    if (!CheckFields())
        return false;
    return Save();
}

void AddModifyFormulaModel::ShowError(const QString& text) {
    prompts_.ShowMessage(u"出错："_s + text, u"错误"_s, MessageIcon::Error);
}

bool AddModifyFormulaModel::Save() {
    const QString province = EditProvince.text.trimmed();
    const QString city = EditCity.text.trimmed();
    const bool styleTwo = ComboBoxType_YangShi.itemIndex == 1;
    const QString second = Edit_c_1.text.trimmed();
    const qint32 type =
        ComposeFormulaType({ComboBoxType_DanWei.itemIndex, ComboBoxType_YangShi.itemIndex,
                            ComboBoxType_DuiShu.itemIndex});

    const QString line = QStringList{QString(),
                                     province,
                                     city,
                                     QString::number(type),
                                     Edit_a1_1.text.trimmed(),
                                     styleTwo ? QString() : second,
                                     styleTwo ? second : QString(),
                                     Edit_b_1.text.trimmed(),
                                     Edit_n_1.text.trimmed()}
                             .join(u'|');
    // The file is read again and the change made to what it holds now, so that a formula
    // another window saved meanwhile stays.
    const QStringList seen = choice_.UserFormulaLines();
    QString id;
    std::optional<QStringList> changedElsewhere;
    QString error;
    const std::optional<QStringList> saved = file_.Update(
        [&](QStringList& lines, QString* why) {
            if (mode_ == Mode::Modify) {
                id = modifiedId_;
                if (UserLinesOfId(lines, id) != UserLinesOfId(seen, id)) {
                    changedElsewhere = lines;
                    *why = kChangedElsewhere;
                    return false;
                }
                RemoveLinesOfId(lines, id);
            } else {
                id = NextUserFormulaId(lines);
            }
            lines.append(id + line);
            return true;
        },
        &error);
    if (!saved) {
        ShowError(u"无法保存到 "_s + file_.Path() + u"："_s + error);
        if (changedElsewhere)
            TakeLinesChangedElsewhere(*changedElsewhere);
        return false;
    }
    choice_.UserFormulaLines() = *saved;
    SelectSaved(province, city, id);
    return true;
}

void AddModifyFormulaModel::TakeLinesChangedElsewhere(const QStringList& lines) {
    const QString province = choice_.SelectedProvince();
    const QString city = choice_.SelectedCity();
    choice_.UserFormulaLines() = lines;
    SelectSaved(province, city, QString());
}

void AddModifyFormulaModel::SelectSaved(const QString& province, const QString& city,
                                        const QString& id) {
    try {
        choice_.BuildProvinceList();
        ComboBoxState& provinces = main_.cbb_Province;
        const int p = int(provinces.items.indexOf(province));
        if (p < 0)
            return;
        provinces.Select(p);
        choice_.cbb_ProvinceChange();
        ComboBoxState& cities = main_.cbb_City;
        const int c = int(cities.items.indexOf(city));
        if (c < 0)
            return;
        cities.Select(c);
        choice_.cbb_CityChange();
        FormulaComboState& formulas = main_.ComboBoxFormulaInCity;
        for (int i = 0; i < formulas.itemFormulas.size(); ++i) {
            if (formulas.itemFormulas[i] && formulas.itemFormulas[i]->id == id) {
                formulas.Select(i);
                choice_.ComboBoxFormulaInCityChange();
                break;
            }
        }
    } catch (const RainError& e) {
        ShowError(e.message());
    }
}

void AddModifyFormulaModel::CheckBoxShareClick() {
    GroupBox_ShareVisible = CheckBoxShare.checked;
    ClientHeight = CheckBoxShare.checked ? kHeightWithShare : kHeightWithoutShare;
}

void AddModifyFormulaModel::AddAttachments(const QStringList& paths) {
    for (const QString& path : paths) {
        if (attachmentPaths.contains(path))
            continue;
        attachmentPaths.append(path);
        ListBoxAboutFiles.append(QFileInfo(path).fileName());
    }
}

void AddModifyFormulaModel::ButtonDelClick(int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= ListBoxAboutFiles.size())
        return;
    if (!prompts_.Confirm(u"确认删除\"%1\"吗？"_s.arg(ListBoxAboutFiles[selectedIndex]), u"确认"_s))
        return;
    ListBoxAboutFiles.removeAt(selectedIndex);
    attachmentPaths.removeAt(selectedIndex);
}

void AddModifyFormulaModel::Menu_DelCurrentFormulaClick() {
    if (!CanModifyOrDelete())
        return;
    const TFormulaObject* selected = main_.ComboBoxFormulaInCity.SelectedFormula();
    TFormulaObject shown = *selected;
    BuildFormulaTexts(shown);
    if (!prompts_.Confirm(u"即将删除\"%1-%2 %3\"\r\n%4\r\n是否确定？"_s.arg(
                              main_.cbb_Province.SelectedText(), main_.cbb_City.SelectedText(),
                              main_.ComboBoxFormulaInCity.SelectedText(), shown.A_显示公式),
                          u"确认"_s))
        return;

    const QString id = selected->id.trimmed();
    const QStringList seen = choice_.UserFormulaLines();
    std::optional<QStringList> changedElsewhere;
    QString error;
    const std::optional<QStringList> saved = file_.Update(
        [&](QStringList& lines, QString* why) {
            // Deleted elsewhere already is what this deletion wants; changed elsewhere is not.
            const QStringList now = UserLinesOfId(lines, id);
            if (!now.isEmpty() && now != UserLinesOfId(seen, id)) {
                changedElsewhere = lines;
                *why = kChangedElsewhere;
                return false;
            }
            // Every line of that id: a second one would bring the formula straight back.
            RemoveLinesOfId(lines, id);
            bool isNumber = false;
            const int number = id.toInt(&isNumber);
            if (isNumber && number < 50000) {
                qsizetype hidden = -1;
                for (qsizetype i = 0; i < lines.size() && hidden < 0; ++i) {
                    if (ClassifyUserLine(lines[i]) == UserLineKind::HiddenFormulas)
                        hidden = i;
                }
                if (hidden < 0)
                    lines.append(u"0|"_s + id);
                else if (!SplitUserLineRaw(lines[hidden]).mid(1).contains(id))
                    lines[hidden] += u'|' + id;
            }
            return true;
        },
        &error);
    if (!saved) {
        ShowError(u"无法保存到 "_s + file_.Path() + u"："_s + error);
        if (changedElsewhere)
            TakeLinesChangedElsewhere(*changedElsewhere);
        return;
    }
    choice_.UserFormulaLines() = *saved;
    try {
        choice_.cbb_ProvinceChange();
    } catch (const RainError& e) {
        ShowError(e.message());
    }
}
