#include "models/formula_table_model.h"

#include "common/rain_error.h"
#include "models/formula_choice.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/user_formula_entries.h"
#include "storage/formulas/user_formula_file.h"

using namespace Qt::StringLiterals;

FormulaTableModel::FormulaTableModel(MainWindowControls& controls, FormulaChoice& choice,
                                     FormulaDatabase& database, UserFormulaFile& file)
    : controls_(controls), choice_(choice), database_(database), file_(file) {}

CityFormulaList FormulaTableModel::CityFormulas(const QStringList& lines, const QString& province,
                                                const QString& city) const {
    return LoadCityFormulas(database_, ReadUserFormulaEntries(lines), province, city);
}

Result<int> FormulaTableModel::Export(const QString& path, Scope scope) {
    const UserFormulaEntries user = ReadUserFormulaEntries(choice_.UserFormulaLines());
    QList<FormulaTableEntry> entries;
    try {
        if (scope == Scope::User) {
            for (const UserFormulaEntry& u : user.formulas)
                entries.append({true, u.Province(), u.City(), *u.MakeFormula()});
        } else {
            const QStringList provinces = scope == Scope::City
                                              ? QStringList{choice_.SelectedProvince()}
                                              : LoadProvinceCatalogue(database_, user).Names();
            for (const QString& p : provinces) {
                const QStringList cities = scope == Scope::City
                                               ? QStringList{choice_.SelectedCity()}
                                               : LoadCityCatalogue(database_, user, p).Names();
                for (const QString& c : cities)
                    for (const auto& f : LoadCityFormulas(database_, user, p, c))
                        entries.append({IsUserFormula(*f), p, c, *f});
            }
        }
    } catch (const RainError& e) {
        return e.error();
    }
    if (const Status saved = SaveFormulaTable(entries, path); !saved)
        return saved.error();
    return int(entries.size());
}

Status FormulaTableModel::Preview(const QString& path) {
    table_.reset();
    rows_.clear();
    Result<FormulaTableRows> table = ReadFormulaTable(path);
    if (!table)
        return table.error();
    QString why;
    const std::optional<QStringList> lines = file_.Load(&why);
    if (!lines && file_.Exists())
        return Error::Of(ErrorCode::FormulaImportUnwritable, QString(), {file_.Path(), why});
    const QStringList now = lines.value_or(QStringList());
    try {
        rows_ = JudgeFormulaRows(*table, now, [&](const QString& p, const QString& c) {
            return CityFormulas(now, p, c);
        });
    } catch (const RainError& e) {
        return e.error();
    }
    table_ = std::move(table).value();
    return {};
}

QStringList FormulaTableModel::PreviewHeader() {
    return {u"行"_s, u"省/直辖市"_s, u"市/地"_s, u"标题"_s, u"结果"_s, u"说明"_s};
}

QStringList FormulaTableModel::PreviewCells(const FormulaImportRow& row) {
    QString note;
    if (row.verdict == RowVerdict::Added)
        note = QStringList(QStringList{u"编号 "_s + row.line.section(u'|', 0, 0)} + row.differences)
                   .join(u"；"_s);
    else if (row.verdict == RowVerdict::Changed)
        note = u"编号 "_s + row.changedId + u"："_s + row.differences.join(u"；"_s);
    else if (row.reason) {
        // The preview's own columns name the row already; the text says the rest.
        const QString text = FormulaImportRowText(row);
        note =
            text.mid(text.indexOf(VerdictText(row.verdict)) + VerdictText(row.verdict).size() + 1);
    }
    const FormulaTableEntry& e = row.entry;
    // A cell's line break would make the preview's row two lines high.
    return {QString::number(row.row),         ControlsShown(e.province), ControlsShown(e.city),
            ControlsShown(e.formula.A_title), VerdictText(row.verdict),  note};
}

QString FormulaTableModel::Summary() const {
    int added = 0, changed = 0, leftOut = 0;
    for (const FormulaImportRow& row : rows_)
        (row.verdict == RowVerdict::Added     ? added
         : row.verdict == RowVerdict::Changed ? changed
                                              : leftOut)++;
    return u"共 %1 行：添加 %2，修改 %3，不导入 %4"_s.arg(rows_.size())
        .arg(added)
        .arg(changed)
        .arg(leftOut);
}

bool FormulaTableModel::HasChanges() const {
    for (const FormulaImportRow& row : rows_)
        if (row.verdict != RowVerdict::LeftOut)
            return true;
    return false;
}

Status FormulaTableModel::Apply() {
    if (!table_ || !HasChanges())
        return {};
    QString error;
    std::optional<Error> conflict;
    std::optional<QStringList> saved;
    try {
        saved = file_.Update(
            [&](QStringList& lines, QString*) {
                QList<FormulaImportRow> again;
                Result<QStringList> applied = ApplyPreviewedImport(
                    *table_, rows_, lines,
                    [&](const QString& p, const QString& c) { return CityFormulas(lines, p, c); },
                    file_.Path(), &again);
                if (!applied) {
                    // Refused once: the preview now shows the file as it is, and 确定 again
                    // writes what it shows.
                    conflict = applied.error();
                    rows_ = again;
                    return false;
                }
                lines = std::move(applied).value();
                return true;
            },
            &error);
    } catch (const RainError& e) {
        return e.error();
    }
    if (conflict)
        return *conflict;
    if (!saved)
        return Error::Of(ErrorCode::FormulaImportUnwritable, QString(), {file_.Path(), error});
    table_.reset();

    const QString province = choice_.SelectedProvince();
    const QString city = choice_.SelectedCity();
    try {
        choice_.BuildProvinceList();
    } catch (const RainError& e) {
        return e.error();
    }
    // Back to the place the user was looking at; it still exists, as nothing was deleted.
    try {
        ComboBoxState& provinces = controls_.cbb_Province;
        const int p = int(provinces.items.indexOf(province));
        if (p < 0)
            return {};
        provinces.Select(p);
        choice_.cbb_ProvinceChange();
        ComboBoxState& cities = controls_.cbb_City;
        const int c = int(cities.items.indexOf(city));
        if (c < 0)
            return {};
        cities.Select(c);
        choice_.cbb_CityChange();
    } catch (const RainError& e) {
        return e.error();
    }
    return {};
}
