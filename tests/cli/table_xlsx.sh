#!/usr/bin/env bash
# The table written as a workbook holds the values of the CSV, cell for cell; a table without
# values writes no file, and --xlsx goes with no other output form.
# Usage: table_xlsx.sh CLI PYTHON3 READ_SHEET WORK_DIR
set -u
cli=$1 python=$2 read_sheet=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
place=(--province 广东 --city 广州[花都区] -P 2,7 -t 5,60,1440,2000 --unit mm/h)

"$cli" table "${place[@]}" --csv "${isolated[@]}" >"$work/table.csv" || { echo "csv failed"; exit 1; }
"$cli" table "${place[@]}" --xlsx "$work/table.xlsx" "${isolated[@]}" >"$work/xlsx.out" ||
    { echo "xlsx failed"; exit 1; }
[ ! -s "$work/xlsx.out" ] || { echo "--xlsx printed on stdout"; exit 1; }
"$python" "$read_sheet" "$work/table.xlsx" >"$work/sheet.json" || exit 1
"$python" - "$work/table.csv" "$work/sheet.json" <<'PY' || exit 1
import csv, json, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
cells = json.load(open(sys.argv[2], encoding="utf-8"))["cells"]
periods, durations = [r[0] for r in rows[1:]], rows[0][1:]
# The book: title, choice, unit line, then durations down and periods across.
def cell(col, row):
    return cells.get(f"{chr(ord('A') + col)}{row}", {}).get("value")
assert [cell(c + 1, 4) for c in range(len(periods))] == [float(p) for p in periods], periods
for d, duration in enumerate(durations):
    assert cell(0, 5 + d) == float(duration), (duration, cell(0, 5 + d))
    for p in range(len(periods)):
        shown = rows[1 + p][1 + d]
        got = cell(1 + p, 5 + d)
        want = float(shown) if shown else None
        assert got == want, (periods[p], duration, got, want)
        assert cells[f"{chr(ord('B') + p)}{5 + d}"]["format"] == "0.00"
assert cell(0, 1) == "广东-广州[花都区] 暴雨强度查算表", cell(0, 1)
PY

"$cli" table --province 广东 --city 茂名 -P 2 -t 10 --xlsx "$work/none.xlsx" "${isolated[@]}" \
    >/dev/null 2>"$work/none.err"
rc=$?
[ "$rc" -eq 1 ] || { echo "an empty table exited $rc"; exit 1; }
[ ! -e "$work/none.xlsx" ] || { echo "an empty table wrote a file"; exit 1; }
"$cli" table "${place[@]}" --csv --xlsx "$work/both.xlsx" "${isolated[@]}" >/dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || { echo "--csv with --xlsx exited $rc"; exit 1; }
# The unit as the fit prints it, or any other spelling of the one reader, gives the same table.
"$cli" table --province 广东 --city 广州[花都区] -P 2 --unit L/s.ha "${isolated[@]}" >"$work/lsha.txt" ||
    exit 1
for unit in 'L/(s·ha)' 'l/s/ha' ' L/S.HA '; do
    "$cli" table --province 广东 --city 广州[花都区] -P 2 --unit "$unit" "${isolated[@]}" \
        >"$work/spelt.txt" 2>"$work/spelt.err" && cmp -s "$work/spelt.txt" "$work/lsha.txt" ||
        { echo "--unit '$unit': $(cat "$work/spelt.err")"; exit 1; }
done
exit 0
