#!/usr/bin/env bash
# The fit command: one table read from CSV (UTF-8 or GB18030, any separator, the unit in a title
# or given) and from a named xlsx sheet gives one formula; a table that cannot be fitted is
# refused naming its cell, with exit 1 (2 for a usage error).
# Usage: fit_cli.sh CLI PYTHON3 TABLE_CSV WORK_DIR
set -u
cli=$1 python=$2 table=$3 work=$4
rm -rf "$work" && mkdir -p "$work"

# The same table in other clothes: GB18030 with semicolons in mm/h and no unit written; an xlsx
# whose first sheet is a note and whose second holds the table; and broken copies.
"$python" - "$table" "$work" <<'PY' || exit 1
import sys, openpyxl
table, work = sys.argv[1], sys.argv[2]
lines = open(table, encoding="utf-8").read().splitlines()
rows = [l.split(",") for l in lines]
head = 2  # the header row's index: a title and a unit line above it
mmh = [["深圳市东部流域"], rows[head]] + [[r[0]] + [f"{float(v) / 167 * 60:.6f}" for v in r[1:]] for r in rows[head + 1:]]
open(f"{work}/mmh.csv", "w", encoding="gb18030").write("\n".join(";".join(r) for r in mmh) + "\n")
book = openpyxl.Workbook()
book.active.title = "说明"
book.active["A1"] = "东部流域"
sheet = book.create_sheet("东部")
for r in rows:
    sheet.append([float(v) if v.replace(".", "", 1).isdigit() else (v or None) for v in r])
book.save(f"{work}/table.xlsx")
def broken(name, row, col, text):
    copy = [list(r) for r in rows]
    copy[row][col] = text
    open(f"{work}/{name}.csv", "w", encoding="utf-8").write("\n".join(",".join(r) for r in copy) + "\n")
broken("word", 5, 3, "abc")        # file row 6, column D
broken("twice", 2, 5, "3")         # the period 3 again in column F
broken("negative", 8, 2, "-4")     # file row 9, column C
open(f"{work}/nounit.csv", "w", encoding="utf-8").write("\n".join(",".join(r) for r in rows[head:]) + "\n")
# One number throughout: least squares finds b = 1e15 min and calls the flat curve exact.
flat = [["mm/min"], ["t\\P", "1", "2"]] + [[t, "100", "100"] for t in ("5", "10", "20", "30", "60", "120")]
open(f"{work}/flat.csv", "w", encoding="utf-8").write("\n".join(",".join(r) for r in flat) + "\n")
PY

"$cli" fit "$table" --json >"$work/csv.json" || { echo "csv failed"; exit 1; }
"$cli" fit "$work/table.xlsx" --sheet 东部 --json >"$work/xlsx.json" || { echo "xlsx failed"; exit 1; }
"$cli" fit "$work/mmh.csv" --unit mm/h --json >"$work/mmh.json" || { echo "mm/h failed"; exit 1; }
"$cli" fit "$table" --per-period --csv >"$work/each.csv" || { echo "per-period failed"; exit 1; }
"$python" - "$work" <<'PY' || exit 1
import csv, json, sys
work = sys.argv[1]
fits = [json.load(open(f"{work}/{n}.json", encoding="utf-8")) for n in ("csv", "xlsx", "mmh")]
f = fits[0]["formula"]
for other in fits[1:]:
    for k in ("A1_mmmin", "C", "b", "n"):
        assert abs(other["formula"][k] - f[k]) <= 1e-6 * abs(f[k]), (k, other["formula"][k], f[k])
assert fits[0]["unit"] == "L/(s·ha)" and fits[2]["unit"] == "mm/h"
assert len(fits[0]["cells"]) == 88 and len(fits[0]["periods"]) == 8
assert abs(f["A1_lsha"] - 167 * f["A1_mmmin"]) < 1e-9
assert fits[0]["acceptance"]["accepted"] is True
rows = list(csv.reader(open(f"{work}/each.csv", encoding="utf-8")))
assert rows[0][0] == "t_min" and len(rows) == 89, len(rows)
assert max(abs(float(r[5])) for r in rows[1:]) < 1.0
PY

# Each refusal names the cell as a spreadsheet shows it, and the file as it was typed.
while IFS='|' read -r file code text; do
    "$cli" fit "$work/$file.csv" >/dev/null 2>"$work/bad.err"
    rc=$?
    [ "$rc" -eq 1 ] && grep -qF "$text" "$work/bad.err" || { echo "$file: exit $rc: $(cat "$work/bad.err")"; exit 1; }
    "$cli" fit "$work/$file.csv" --json >"$work/bad.json" 2>/dev/null
    grep -q "\"code\": *$code" "$work/bad.json" || { echo "$file: no code $code"; exit 1; }
done <<CASES
word|705|表格第 6 行 D 列：“abc” 不是数
twice|707|重现期 3 年出现两次（C 列和 F 列）
negative|704|表格第 9 行 C 列（历时 45 min，重现期 3 年）：-4 不是正数
nounit|712|表格没有注明强度的单位
flat|720|总公式拟合得到 b = 
missing|722|无法读取表格 $work/missing.csv：
CASES
"$cli" fit "$work/table.xlsx" >/dev/null 2>"$work/bad.err"
[ $? -eq 1 ] && grep -qF "找不到表头" "$work/bad.err" || { echo "the note sheet was fitted"; exit 1; }
"$cli" fit "$work/table.xlsx" --sheet 西部 >/dev/null 2>"$work/bad.err"
[ $? -eq 1 ] && grep -qF "没有工作表「西部」（有：「说明」、「东部」）" "$work/bad.err" || { echo "missing sheet"; exit 1; }
# The table's L/(s·ha) read as mm/h makes a formula 2.78 times too high: it is fitted as well as
# ever, but every output asks for the unit to be checked; in its own unit nothing is said.
"$cli" fit "$table" --unit mm/h --json >"$work/asmmh.json" || { echo "mm/h of q failed"; exit 1; }
"$cli" fit "$table" --unit mm/h >"$work/asmmh.txt" || exit 1
"$cli" fit "$table" --unit mm/h --csv >/dev/null 2>"$work/asmmh.err" || exit 1
"$python" - "$work" <<'PY' || exit 1
import json, sys
work = sys.argv[1]
notices = json.load(open(f"{work}/asmmh.json", encoding="utf-8"))["notices"]
assert len(notices) == 1 and "请检查表中强度的单位" in notices[0] and "按 mm/h 读入" in notices[0], notices
assert open(f"{work}/asmmh.txt", encoding="utf-8").read().splitlines()[1] == notices[0]
assert open(f"{work}/asmmh.err", encoding="utf-8").read().strip() == notices[0]
assert json.load(open(f"{work}/csv.json", encoding="utf-8"))["notices"] == []
PY
"$cli" fit "$table" --unit kg >/dev/null 2>&1
[ $? -eq 2 ] || { echo "an unknown unit is no usage error"; exit 1; }
echo ok
