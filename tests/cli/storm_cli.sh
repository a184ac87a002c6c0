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
# The other units of a step follow q = 167·i too.
for x in steps:
    assert abs(x["intensity_lsha"] - 167 * x["intensity_mmmin"]) <= 1e-12 * x["intensity_lsha"], x
    assert abs(x["intensity_mmh"] - 60 * x["intensity_mmmin"]) <= 1e-12 * x["intensity_mmh"], x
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

# A step boundary on the peak where r·T is not exact in binary (0.35 × 180 = 62.99999999999999):
# the duration from the peak, about 1e-14 min, once went to the formula as "1.4E-14", which it
# cannot read. Every such storm of 北京 among T 60–1440, r 0.05–0.95, Δt 1–60 (38 in all) is made,
# by either method; these are the ones with T up to 180.
while read -r T r dt; do
    for method in depth end-point; do
        "$cli" storm --province 北京 --city 北京[I区] -P 5 --duration "$T" --peak "$r" --step "$dt" \
            --method "$method" --json "${isolated[@]}" >"$work/peak.json" 2>"$work/peak.err" ||
            { echo "T $T r $r Δt $dt $method: $(cat "$work/peak.err")"; exit 1; }
        "$python" - "$work/peak.json" "$T" "$r" "$method" <<'PY' || exit 1
import json, math, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
T, r, method = float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
steps = s["steps"]
assert all(math.isfinite(x["depth_mm"]) and x["depth_mm"] > 0 for x in steps), sys.argv[2:]
total = sum(x["depth_mm"] for x in steps)
tolerance = 1e-9 if method == "depth" else 0.1  # the end-point method does not conserve it
assert abs(total - s["formulaDepth_mm"]) <= tolerance * total, (sys.argv[2:], total)
# The peak lies on a boundary: the step that ends there and the one after it are the largest.
big = sorted(range(len(steps)), key=lambda k: -steps[k]["depth_mm"])[:2]
assert any(abs(steps[k]["end_min"] - r * T) < 1e-9 for k in big), (sys.argv[2:], big)
PY
    done
done <<'CASES'
90 0.7 1
90 0.7 3
100 0.55 1
100 0.55 5
180 0.35 1
180 0.35 3
180 0.55 3
180 0.7 2
CASES

# Refusals name T and Δt as typed, and a storm of too many steps is refused before it is made
# (a step of 1e-6 min once ran for minutes and T = 1e7 min took 19 GB).
while IFS='|' read -r options code text; do
    # shellcheck disable=SC2086
    timeout 20 "$cli" storm --province 北京 --city 北京[I区] $options "${isolated[@]}" \
        >"$work/bad.out" 2>"$work/bad.err"
    rc=$?
    [ "$rc" -eq 1 ] && grep -qF -- "$text" "$work/bad.err" && [ ! -s "$work/bad.out" ] ||
        { echo "$options: exit $rc: $(cat "$work/bad.err")"; exit 1; }
    # shellcheck disable=SC2086
    timeout 20 "$cli" storm --province 北京 --city 北京[I区] $options --json "${isolated[@]}" \
        >"$work/bad.json" 2>/dev/null
    "$python" -c 'import json,sys; e = json.load(open(sys.argv[1]))["error"]; assert e["code"] == int(sys.argv[2]) and sys.argv[3] in e["text"], e' \
        "$work/bad.json" "$code" "$text" 2>/dev/null ||
        { echo "$options: no JSON error: $(cat "$work/bad.json")"; exit 1; }
done <<'CASES'
--duration 120 --step 0.0166666667|143|时间步长 0.0166666667 min 不能整除降雨总历时 120 min
--duration 120 --step 1e-6|144|按时间步长 1e-6 min 分为 120000000 个时段，超过了 100000 个时段的上限
--duration 1e7 --step 5|144|降雨总历时 1e7 min 按时间步长 5 min 分为 2000000 个时段
--duration 120 --step 7|143|时间步长 7 min 不能整除降雨总历时 120 min
--peak 1.0|140|雨峰位置系数 r 应大于 0、小于 1（现为 1.0）
-P 1e308|146|设计降雨的重现期P“1e308”应在 0.1～1000 年之间
-P 0.01|146|设计降雨的重现期P“0.01”应在 0.1～1000 年之间
--duration 1e-5 --step 1e-5|147|降雨总历时 T 应不小于 1 min（现为 1e-5）
--duration 1e-10 --step 1e-10|147|降雨总历时 T 应不小于 1 min（现为 1e-10）
--duration 0.5 --step 0.1|147|降雨总历时 T 应不小于 1 min（现为 0.5）
--duration 1 --step 0.005|148|时间步长 Δt 应不小于 0.01 min（现为 0.005）
--duration 5000|224|重现期P=5年、汇流时间t=5000分钟没有适用的暴雨强度公式
CASES
# Where the formulas need lg P > 0, the storm's P is refused as the main calculation refuses it.
"$cli" storm --province 四川 --city 成都 -P 1 "${isolated[@]}" >/dev/null 2>"$work/cd.err"
[ $? -eq 1 ] && grep -qF "设计降雨的重现期P“1”应大于 1 年、不超过 1000 年" "$work/cd.err" ||
    { echo "成都 at P 1: $(cat "$work/cd.err")"; exit 1; }
# A number option is named as typed: one dash for a one-letter option.
"$cli" storm "${place[@]}" -P inf "${isolated[@]}" >/dev/null 2>"$work/inf.err"
[ $? -eq 2 ] && grep -qxF -e "-P 应为数：“inf”" "$work/inf.err" ||
    { echo "-P inf: $(cat "$work/inf.err")"; exit 1; }
# A minute in hours divides two hours: made, not refused through the formula.
"$cli" storm "${place[@]}" --step 0.01666666667 --csv "${isolated[@]}" >"$work/minute.csv" ||
    { echo "a step of 0.01666666667 min made no storm"; exit 1; }
[ "$(wc -l <"$work/minute.csv")" -eq 7201 ] || { echo "not 7200 steps"; exit 1; }

# A formula in mm/min is taken as it is: 南京[江南] i = 16.696(1+0.954 lg P)/(t+18.825)^0.751, and
# its L/(s·ha) column is 167·i as well.
"$cli" storm --province 江苏 --city 南京[江南] -P 5 --duration 120 --step 5 --json "${isolated[@]}" \
    >"$work/nanjing.json" || { echo "南京 made no storm"; exit 1; }
"$python" - "$work/nanjing.json" <<'PY' || exit 1
import json, math, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
i = 16.696 * (1 + 0.954 * math.log10(5)) / (120 + 18.825) ** 0.751
assert abs(s["formulaDepth_mm"] - 120 * i) <= 1e-12 * 120 * i, (s["formulaDepth_mm"], 120 * i)
assert all(abs(x["intensity_lsha"] - 167 * x["intensity_mmmin"]) <= 1e-9 for x in s["steps"])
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
