#pragma once

#include "common/result.h"
#include "models/main_window_controls.h"
#include "storage/formulas/formula_table.h"

#include <QString>
#include <QStringList>

#include <optional>

class FormulaChoice;
class FormulaDatabase;
class UserFormulaFile;

// 导出公式表 and 导入公式表 of the main window, without the window: formulas out to a table, and
// a table in into the user formula file after a preview of what each row becomes.
class FormulaTableModel {
public:
    enum class Scope { All, City, User };

    FormulaTableModel(MainWindowControls& controls, FormulaChoice& choice,
                      FormulaDatabase& database, UserFormulaFile& file);

    // Every formula of the lists, the selected city's, or the user file's; how many were written.
    Result<int> Export(const QString& path, Scope scope);

    // Reads and judges the table against the user file as it is now. A fault of the file is
    // returned and leaves no preview.
    Status Preview(const QString& path);
    const QList<FormulaImportRow>& Rows() const { return rows_; }
    // Whether a preview is there to write (none before Preview and after a write).
    bool HasPreview() const { return table_.has_value(); }
    // The preview's columns, and a row's cells in them.
    static QStringList PreviewHeader();
    static QStringList PreviewCells(const FormulaImportRow& row);
    // "共 5 行：添加 2，修改 1，不导入 2"
    QString Summary() const;
    // Whether 确定 would write anything.
    bool HasChanges() const;

    // 确定: writes the rows into the file under its lock, provided the file still holds what the
    // preview showed (each changed formula's "before" and every verdict). Else nothing is
    // written, the error names what the file holds now and Rows() becomes the preview of the
    // file as it is, which a second Apply writes. After a write the lists show the file, the
    // selected province and city kept.
    Status Apply();

private:
    CityFormulaList CityFormulas(const QStringList& lines, const QString& province,
                                 const QString& city) const;

    MainWindowControls& controls_;
    FormulaChoice& choice_;
    FormulaDatabase& database_;
    UserFormulaFile& file_;
    std::optional<FormulaTableRows> table_;
    QList<FormulaImportRow> rows_;
};
