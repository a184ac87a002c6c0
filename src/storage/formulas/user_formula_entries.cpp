#include "storage/formulas/user_formula_entries.h"

#include "storage/formulas/user_formula_lines.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kFieldCount = 9;
const QString kUserFormulaTitle = u"自定义"_s;

bool IsDecimalInteger(const QString& field) {
    bool ok = false;
    field.toInt(&ok, 10);
    return ok;
}

} // namespace

std::unique_ptr<TFormulaObject> UserFormulaEntry::MakeFormula() const {
    auto formula = std::make_unique<TFormulaObject>();
    formula->id = fields[0];
    formula->Formula_Type = formulaType;
    formula->a1 = fields[4];
    formula->c = fields[5];
    formula->a1c = fields[6];
    formula->b = fields[7];
    formula->n = fields[8];
    formula->A_title = kUserFormulaTitle;
    return formula;
}

bool IsUserFormula(const TFormulaObject& formula) {
    return formula.A_title == kUserFormulaTitle;
}

UserFormulaEntries ReadUserFormulaEntries(const QStringList& lines) {
    UserFormulaEntries entries;
    bool hiddenSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int lineNumber = int(i) + 1;
        switch (ClassifyUserLine(line)) {
        case UserLineKind::Comment:
        case UserLineKind::Blank:
            break;
        case UserLineKind::HiddenFormulas:
            // Only the first one counts; deleting a formula always adds to that one.
            if (!hiddenSeen)
                entries.hiddenIds = SplitUserLineRaw(line).mid(1);
            hiddenSeen = true;
            break;
        case UserLineKind::Formula: {
            const QStringList fields = SplitUserLineTrimmed(line);
            QString problem;
            if (fields.size() < kFieldCount)
                problem = u"字段不足9个"_s;
            else if (!IsDecimalInteger(fields[0]))
                problem = u"公式编号不是整数"_s;
            else if (!IsDecimalInteger(fields[3]))
                problem = u"公式类型不是整数"_s;
            if (!problem.isEmpty()) {
                entries.problems.append(
                    u"自定义公式文件第%1行：%2"_s.arg(QString::number(lineNumber), problem));
                break;
            }
            entries.formulas.push_back(UserFormulaEntry{lineNumber, fields, fields[3].toInt()});
            break;
        }
        }
    }
    return entries;
}
