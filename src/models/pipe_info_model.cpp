/*
 * Edits the size series of one pipe material and stores it as a section of the custom pipe file.
 * cbb_PipeChange fills the fields and rows from the selected material and keeps the file as it
 * stood in seen_; the grid methods then change rows in memory without checking them. Save checks
 * the name, the roughness and the grid in turn, stops at the first refusal, and writes only if the
 * material's section still equals the one in seen_. After a write it refreshes seen_, lists the
 * name and calls onSaved.
 */
#include "models/pipe_info_model.h"

#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "storage/database/formula_database.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "models/tool_inputs.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBalloonMs = 5000;
const QString kDefaultRoughness = u"0.013"_s;

// The types the downpipe table and the pipe table know, the three usual ones first.
QStringList PipeTypes(FormulaDatabase* db) {
    QStringList types{u"塑料管"_s, u"铸铁管"_s, u"钢管"_s};
    // Without a database the three usual types remain; the constructor relies on this to fill the
    // box before FormCreate.
    if (!db)
        return types;
    const auto add = [&types](const QString& type) {
        if (!type.trimmed().isEmpty() && !types.contains(type.trimmed()))
            types.append(type.trimmed());
    };
    for (const DbRow& row : db->SelectPipes())
        add(row.Text(u"PipeType"_s));
    for (const DbRow& row : db->Query(u"SELECT pipename FROM Table_G"_s))
        add(row.Text(u"pipename"_s));
    return types;
}

} // namespace

PipeInfoModel::PipeInfoModel(PipeSources sources, UserPrompts& prompts)
    : sources_(std::move(sources)), prompts_(prompts) {
    cbb_PipeType.items = PipeTypes(nullptr);
    cbb_PipeType.Select(0);
}

void PipeInfoModel::FormCreate(QStringList mainMaterials, int mainSelected) {
    ToggleDitchItems(mainMaterials, true);
    cbb_Pipe.items = mainMaterials;
    cbb_Pipe.Select(mainSelected >= 0 && mainSelected < mainMaterials.size() ? mainSelected : 0);
    // If the database fails, the assignment does not happen and the box keeps the three types from
    // the constructor.
    try {
        cbb_PipeType.items = PipeTypes(sources_.db);
    } catch (const RainError& e) {
        prompts_.ShowMessage(u"出错："_s + e.message(), u"错误"_s, MessageIcon::Error);
    }
    cbb_PipeType.Select(0);
    // Comes after the types are listed, because loading a material looks its type up in that list.
    cbb_PipeChange();
}

void PipeInfoModel::cbb_PipeChange() {
    // What a save compares with: a section another window changes after this reading is not
    // saved over.
    seen_ = IniFile::Load(sources_.customPipeFile);
    // Stays empty when no material is selected or the reading throws; the fields then start empty,
    // with the default roughness and no rows.
    PipeDescriptor pipe;
    if (cbb_Pipe.HasSelection()) {
        try {
            pipe = ReadPipeDescriptor(sources_, cbb_Pipe.SelectedText());
        } catch (const RainError& e) {
            prompts_.ShowMessage(u"出错："_s + e.message(), u"错误"_s, MessageIcon::Error);
        }
    }
    const bool found = !pipe.PipeName.isEmpty();
    edt_Pre.text = pipe.Prefix;
    // A new material starts from a usable roughness rather than an empty field.
    edt_HW.text = found ? FormatG(pipe.CrudeRadio) : kDefaultRoughness;
    const int type = int(cbb_PipeType.items.indexOf(pipe.PipeType));
    cbb_PipeType.Select(type >= 0 ? type : 0);
    rows.clear();
    // value(i) gives an empty text where the inner list is shorter, so the row still shows and
    // CheckGrid points at the blank cell on saving.
    for (qsizetype i = 0; i < pipe.NominalDiameters.size(); ++i)
        rows.append({pipe.NominalDiameters[i], pipe.InnerDiameters.value(i)});
    currentRow = rows.isEmpty() ? -1 : 0;
}

void PipeInfoModel::cbb_PipeEdited(const QString& text) {
    // Read before the index is cleared: true for the first change away from a listed material,
    // false while typing goes on.
    const bool leftListedMaterial = cbb_Pipe.HasSelection();
    cbb_Pipe.itemIndex = -1;
    cbb_Pipe.text = text;
    if (leftListedMaterial)
        cbb_PipeChange();
}

void PipeInfoModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rows.size())
        return;
    (column == 0 ? rows[row].nominal : rows[row].inner) = text;
}

// The current row follows the moved one, so repeated clicks on the move buttons carry the same row
// along.
void PipeInfoModel::MoveRow(int from, int to) {
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size())
        return;
    rows.move(from, to);
    currentRow = to;
}

bool PipeInfoModel::Button1Click(int tag) {
    switch (tag) {
    case 1:
        rows.append(PipeGridRow{});
        currentRow = int(rows.size()) - 1;
        break;
    case 2:
        if (currentRow >= 0 && currentRow < rows.size() &&
            prompts_.Confirm(u"确定删除[直径-%1 计算内径-%2]吗？"_s.arg(rows[currentRow].nominal,
                                                                        rows[currentRow].inner),
                             u"确认"_s)) {
            rows.removeAt(currentRow);
            // Keeps the position inside the list: removing the last of three rows moves it from 2
            // to 1, removing a sole row gives -1.
            currentRow = std::min(currentRow, int(rows.size()) - 1);
        }
        break;
    case 3:
        if (currentRow > 0 && currentRow < rows.size())
            MoveRow(currentRow, currentRow - 1);
        break;
    case 4:
        if (currentRow >= 0 && currentRow < rows.size() - 1)
            MoveRow(currentRow, currentRow + 1);
        break;
    case 5:
        Save();
        break;
    case 6:
        return true;
    }
    return false;
}

void PipeInfoModel::Refuse(const QString& control, const QString& text) {
    prompts_.FocusControl(control);
    prompts_.ShowBalloon(control, text, kBalloonMs);
}

// The ini reader ends a section name at the first "]" and matches names without regard to case,
// and a name holding a ditch kind would be taken for that ditch everywhere.
bool PipeInfoModel::CheckName(const QString& name) {
    const QString control = u"cbb_Pipe"_s;
    if (name.isEmpty()) {
        Refuse(control, u"出错：[管道材质]不能为空，请填写名称！"_s);
        return false;
    }
    if (name.contains(u'[') || name.contains(u']')) {
        Refuse(control, u"出错：[管道材质]的名称不能含有“[”或“]”！"_s);
        return false;
    }
    for (const QString& kind : DitchKinds()) {
        if (name.contains(kind)) {
            Refuse(control, u"出错：[管道材质]的名称不能含有沟渠类型“%1”！"_s.arg(kind));
            return false;
        }
    }
    // The file can hold materials the list lacks, such as one saved in another window, so both are
    // compared.
    QStringList known = cbb_Pipe.items;
    if (!sources_.customPipeFile.isEmpty() && QFileInfo::exists(sources_.customPipeFile))
        known += IniFile::Load(sources_.customPipeFile).SectionNames();
    for (const QString& other : known) {
        // The very same name passes, as that is how a listed material is edited: with PVC known,
        // PVC is accepted and Pvc refused.
        if (other != name && other.compare(name, Qt::CaseInsensitive) == 0) {
            Refuse(control,
                   u"出错：已有管道材质“%1”，名称只差大小写，请用原名或另起名称！"_s.arg(other));
            return false;
        }
    }
    return true;
}

bool PipeInfoModel::CheckGrid() {
    const QString control = u"StringGrid1"_s;
    if (rows.isEmpty()) {
        Refuse(control, u"出错：没有管径，请至少增加一行！"_s);
        return false;
    }
    // The columns are compared apart: sizes 110 and 160 with inner diameters 103 and 103 are
    // refused at row 2, because equal is not greater.
    double last[2] = {0, 0};
    for (int r = 0; r < rows.size(); ++r) {
        const QString cells[2] = {rows[r].nominal, rows[r].inner};
        for (int c = 0; c < 2; ++c) {
            const std::optional<double> value = ReadPositiveNumber(cells[c]);
            const QString where = u"第%1行[%2]"_s.arg(r + 1).arg(gridHeader[c]);
            if (!value) {
                currentRow = r;
                Refuse(control, RefusedInputText(where));
                return false;
            }
            if (r > 0 && !(*value > last[c])) {
                currentRow = r;
                Refuse(control, u"出错："_s + where + u"应大于上一行，管径须从小到大排列！"_s);
                return false;
            }
            last[c] = *value;
        }
    }
    return true;
}

void PipeInfoModel::Save() {
    const QString name = cbb_Pipe.text.trimmed();
    if (!CheckName(name))
        return;
    const std::optional<double> roughness = ReadPositiveNumber(edt_HW.text);
    // Both limits are themselves accepted: 0.05 passes, 0.051 is refused.
    if (!roughness || *roughness < kMinRoughness || *roughness > kMaxRoughness) {
        Refuse(u"edt_HW"_s, RefusedInputText(u"[曼宁粗糙系数n]"_s));
        return;
    }
    if (!CheckGrid())
        return;

    // Plain trimmed numbers joined with "|": the reader splits without unquoting.
    QStringList nominal, inner;
    for (const PipeGridRow& row : rows) {
        nominal.append(row.nominal.trimmed());
        inner.append(row.inner.trimmed());
    }
    // The file is read again and only this material's section written into what it holds now,
    // so that a material another window saved meanwhile stays.
    bool changedElsewhere = false;
    QString error;
    const std::optional<IniFile> saved = IniFile::Update(
        sources_.customPipeFile,
        [&](IniFile& ini, QString* why) {
            // Looks at this material alone, so changes to others in the file do not stop the save.
            // Answering false gives up the write, and the text in why is shown through error.
            if (ini.SectionLines(name) != seen_.SectionLines(name)) {
                changedElsewhere = true;
                *why = u"管道材质“%1”已在另一个窗口中被修改，本次没有保存。"
                       u"请重新选择该材质，查看后再修改。"_s.arg(name);
                return false;
            }
            // The same position in both lists belongs to one row: 110 with 103 and 160 with 152
            // become 110|160 and 103|152.
            ini.WriteString(name, u"Diamter"_s, nominal.join(u'|'));
            ini.WriteString(name, u"InnerDiamter"_s, inner.join(u'|'));
            ini.WriteString(name, u"Prefix"_s, edt_Pre.text.trimmed());
            ini.WriteString(name, u"CrudeRadio"_s, edt_HW.text.trimmed());
            ini.WriteString(name, u"PipeType"_s, cbb_PipeType.SelectedText());
            return true;
        },
        &error);
    if (!saved) {
        prompts_.ShowMessage(u"出错：无法保存到 "_s + sources_.customPipeFile + u"："_s + error,
                             u"错误"_s, MessageIcon::Error);
        // Told once: saving again writes this window's series over the other one.
        if (changedElsewhere)
            seen_ = IniFile::Load(sources_.customPipeFile);
        return;
    }
    // Without this the next save would take this window's own write for a change made elsewhere.
    seen_ = *saved;
    if (!cbb_Pipe.items.contains(name))
        cbb_Pipe.items.append(name);
    // Selecting the name makes it a listed material, so typing another one afterwards empties the
    // fields.
    cbb_Pipe.Select(int(cbb_Pipe.items.indexOf(name)));
    prompts_.ShowMessage(u"保存成功"_s, u"确认"_s, MessageIcon::Information);
    if (onSaved)
        onSaved(name);
}
