#!/usr/bin/env python3
"""Reads a calculation book the way a spreadsheet user would and prints what it holds as JSON:
every cell of the first sheet with its value and number format, the merged ranges, the print
area, the page fitting, the rows repeated on every page, the heights of the segment rows and the
shared-string table's counts."""
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

path = sys.argv[1]
book = openpyxl.load_workbook(path)
sheet = book["Sheet1"]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is not None or cell.row > 13:
            cells[cell.coordinate] = {"value": cell.value, "format": cell.number_format}
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
with zipfile.ZipFile(path) as z:
    sst = ET.fromstring(z.read("xl/sharedStrings.xml"))
    names = sorted(z.namelist())
print_area = sheet.print_area
print(json.dumps({
    "cells": cells,
    "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
    "printArea": print_area if isinstance(print_area, str) else ",".join(print_area),
    "count": sst.get("count"),
    "uniqueCount": sst.get("uniqueCount"),
    "items": len(sst.findall("m:si", ns)),
    "parts": names,
    "row1Height": sheet.row_dimensions[1].height,
    "landscape": sheet.page_setup.orientation,
    "fitToPage": sheet.sheet_properties.pageSetUpPr.fitToPage,
    "fitToWidth": sheet.page_setup.fitToWidth,
    "fitToHeight": sheet.page_setup.fitToHeight,
    "printTitles": sheet.print_title_rows,
    "rowHeights": {str(r): d.height for r, d in sheet.row_dimensions.items() if r > 13},
}, ensure_ascii=False))
