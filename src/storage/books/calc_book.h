#pragma once

#include "engine/detail/segment_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the calculation book shows besides the grid rows.
struct CalcBookInputs {
    QList<QStringList> rows;   // the 20 grid texts of each segment row, as displayed
    double returnPeriod_y = 0; // A_重现期 after the calculation
    QString formulaText;       // A_显示公式 of the formula the last calculation used
    QString province;
    QString city;
    QString defaultMaterial; // the selected entry of cbb_Pipe
    // The records the rows show, in their order: the numbers of the sheet are their values,
    // rounded to the decimals each cell prints. A row without its record writes its texts.
    SegmentList segments;
};

// The file name offered for the book: "北京-北京 室外详算结果.xlsx".
QString CalcBookFileName(const QString& province, const QString& city);
// The name with its extension replaced by (or given) `extension`, e.g. ".xlsx".
QString WithExtension(const QString& path, const QString& extension);

// Fills the template with the rows and writes the workbook to targetPath. An existing file there
// is replaced only once the new one is written whole, and nothing else is left behind. The error
// text (the message to show) on failure.
std::optional<QString> ExportCalcBook(const CalcBookInputs& inputs, const QString& targetPath);
