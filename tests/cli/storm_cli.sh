#!/usr/bin/env bash
# The storm command: the JSON's steps add up to the formula's depth over T, the xlsx holds the
# CSV's values, and what makes no storm is refused with exit 1 (2 for a usage error).
# Usage: storm_cli.sh CLI PYTHON3 READ_SHEET WORK_DIR
set -u
cli=$1 python=$2 read_sheet=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
place=(--province 北京 --city 北京[I区] -P 5 --duration 120 --step 5)

"$cli" storm "${place[@]}" --json "${isolated[@]}" >"$work/storm.json" || { echo "json failed"; exit 1; }
"$cli" storm "${place[@]}" --csv "${isolated[@]}" >"$work/storm.csv" || { echo "csv failed"; exit 1; }
"$cli" storm "${place[@]}" --xlsx "$work/storm.xlsx" "${isolated[@]}" || { echo "xlsx failed"; exit 1; }
"$python" "$read_sheet" "$work/storm.xlsx" >"$work/sheet.json" || exit 1
"$python" - "$work/storm.json" "$work/storm.csv" "$work/sheet.json" <<'PY' || exit 1
import csv, json, math, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
steps = s["steps"]
assert len(steps) == 24 and steps[0]["start_min"] == 0 and steps[-1]["end_min"] == 120
total = sum(x["depth_mm"] for x in steps)
# 北京[I区]: q = 2719(1+0.960 lg P)/(t+11.591)^0.902 L/(s·ha); a storm takes i = q/167 mm/min.
q = 2719 * (1 + 0.960 * math.log10(5)) / (120 + 11.591) ** 0.902
formula = 120 * q / 167
assert abs(total - formula) <= 1e-9 * formula, (total, formula)
assert abs(s["formulaDepth_mm"] - formula) <= 1e-12 * formula
peak = max(steps, key=lambda x: x["depth_mm"])
assert peak["start_min"] <= s["peakTime_min"] <= peak["end_min"], peak
rows = list(csv.reader(open(sys.argv[2], encoding="utf-8")))[1:]
cells = json.load(open(sys.argv[3], encoding="utf-8"))["cells"]
first = next(int(k[1:]) for k, v in cells.items() if k[0] == "A" and v.get("value") == 1)
for r, row in enumerate(rows):
    for c, shown in enumerate(row):
        got = cells[f"{chr(ord('A') + c)}{first + r}"]["value"]
        assert got == float(shown), (r, c, got, shown)
PY

for bad in "--peak 1" "--step 7" "--duration 0"; do
    # shellcheck disable=SC2086
    "$cli" storm "${place[@]}" $bad "${isolated[@]}" >/dev/null 2>"$work/bad.err"
    rc=$?
    [ "$rc" -eq 1 ] && [ -s "$work/bad.err" ] || { echo "$bad: exit $rc"; exit 1; }
done
# Beyond the range its formula states (深圳's basin formulas hold to 180 min) no storm is made
# unless asked for; then every output names the extrapolation.
shenzhen=(--province 广东 --city 深圳[西部流域] -P 5 --duration 360 --step 10)
"$cli" storm "${shenzhen[@]}" "${isolated[@]}" >"$work/sz.out" 2>"$work/sz.err"
rc=$?
[ "$rc" -eq 1 ] && grep -q "t≤180分钟" "$work/sz.err" && grep -q -- "--extrapolate" "$work/sz.err" &&
    [ ! -s "$work/sz.out" ] || { echo "storm beyond the range: exit $rc"; cat "$work/sz.err"; exit 1; }
"$cli" storm "${shenzhen[@]}" --extrapolate "${isolated[@]}" >"$work/sz.out" || exit 1
grep -q "^注意：降雨总历时 T = 360分钟 超出公式的适用范围 t≤180分钟" "$work/sz.out" ||
    { echo "no notice in the text"; exit 1; }
"$cli" storm "${shenzhen[@]}" --extrapolate --json "${isolated[@]}" >"$work/sz.json" || exit 1
"$python" -c 'import json,sys; assert "t≤180" in json.load(open(sys.argv[1]))["notice"]' \
    "$work/sz.json" || { echo "no notice in the JSON"; exit 1; }
"$python" -c 'import json,sys; assert json.load(open(sys.argv[1]))["notice"] == ""' \
    "$work/storm.json" || { echo "a notice inside the range"; exit 1; }

# Inside its range a city that publishes a table beside its formulas takes the formula its
# conditions choose: 深圳[西部流域]'s single-period formula of P=3.
"$cli" storm --province 广东 --city 深圳[西部流域] -P 3 --duration 120 --step 5 "${isolated[@]}" \
    >"$work/sz120.out" || { echo "深圳 at T 120 made no storm"; exit 1; }
grep -q "^暴雨强度公式：q=9728.251/(t+30.189)^0.879" "$work/sz120.out" ||
    { echo "深圳 at T 120 took another formula"; head -3 "$work/sz120.out"; exit 1; }

"$cli" storm "${place[@]}" --method middle "${isolated[@]}" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "an unknown method is no usage error"; exit 1; }
echo ok
