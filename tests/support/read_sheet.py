#!/usr/bin/env python3
"""Reads the first sheet of a workbook the way a spreadsheet user would and prints it as JSON:
the sheet's name, the document title, the frozen panes, the column widths and every cell that
holds a value or a border, with its value, number format and whether it is bold."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        boxed = cell.border.left.style is not None
        if cell.value is not None or boxed:
            cells[cell.coordinate] = {
                "value": cell.value,
                "format": cell.number_format,
                "bold": bool(cell.font.b),
                "boxed": boxed,
            }
print(json.dumps({
    "sheet": sheet.title,
    "title": book.properties.title,
    "freeze": sheet.freeze_panes,
    "widths": {k: v.width for k, v in sheet.column_dimensions.items() if v.customWidth},
    "fitToPage": sheet.sheet_properties.pageSetUpPr.fitToPage,
    "cells": cells,
}, ensure_ascii=False))
