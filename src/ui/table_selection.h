#pragma once

#include <QString>

class QAbstractItemView;

// The selected cells of a table as a spreadsheet takes them from the clipboard: a line per row
// and a tab between cells, over the rows and columns that hold a selected cell, in the order the
// table shows them; a cell of that block that is not selected stays empty. Tabs and line breaks
// inside a cell become spaces, so that they cannot start another cell or row.
QString SelectionAsText(const QAbstractItemView* view);

// Ctrl+C in the view copies the selection as above, not only the current cell.
void CopySelectionOnCtrlC(QAbstractItemView* view);
