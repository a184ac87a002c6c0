#!/usr/bin/env bash
# The network command on a small Y network: the book holds the CSV's values cell for cell, the
# JSON holds them at full precision, a refused network prints no table and exits 1, and a
# flagged design exits 0, or 3 under --strict, with the flags on stderr.
# Usage: network_cli.sh CLI PYTHON3 READ_SHEET EXAMPLE WORK_DIR
set -u
cli=$1 python=$2 read_sheet=$3 example=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")

"$cli" network "$example" --csv "${isolated[@]}" >"$work/table.csv" || { echo "csv failed"; exit 1; }
"$cli" network "$example" --json "${isolated[@]}" >"$work/design.json" || { echo "json failed"; exit 1; }
"$cli" network "$example" --xlsx "$work/book.xlsx" "${isolated[@]}" >/dev/null ||
    { echo "xlsx failed"; exit 1; }
"$python" "$read_sheet" "$work/book.xlsx" >"$work/sheet.json" || exit 1
"$python" - "$work/table.csv" "$work/sheet.json" "$work/design.json" <<'PY' || exit 1
import csv, json, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
cells = json.load(open(sys.argv[2], encoding="utf-8"))["cells"]
design = json.load(open(sys.argv[3], encoding="utf-8"))
def col(c):
    return chr(ord("A") + c) if c < 26 else "A" + chr(ord("A") + c - 26)
# The table's first row: the row below the two header lines, found by its first pipe's id.
first = next(int(k[1:]) for k, v in cells.items() if k[0] == "A" and v.get("value") == rows[1][0])
for r, row in enumerate(rows[1:]):
    for c, shown in enumerate(row):
        got = cells.get(f"{col(c)}{first + r}", {}).get("value")
        try:
            want = float(shown)
        except ValueError:
            want = shown or None
        assert got == want, (r, c, got, want)
# JSON: every pipe in the table's order, and the numbers the table rounds.
assert [p["id"] for p in design["pipes"]] == [row[0] for row in rows[1:]]
for p, row in zip(design["pipes"], rows[1:]):
    assert f'{p["flow_ls"]:.2f}' == row[12], (p["id"], p["flow_ls"], row[12])
    assert abs(p["invertDown_m"] - (p["invertUp_m"] - p["slope_permille"] / 1000 * p["length_m"])) < 1e-9
assert design["flagCount"] == 0 and design["city"] == "北京[I区]"
PY

# A loop: refused, nothing on stdout.
"$python" - "$example" "$work/loop.json" <<'PY'
import json, sys
n = json.load(open(sys.argv[1], encoding="utf-8"))
n["nodes"][-1]["outfall"] = False
n["pipes"].append({"id": "X", "from": "O1", "to": "Y1", "area_ha": 0.1, "runoff": 0.5,
                   "material": "钢筋混凝土管", "length_m": 10})
json.dump(n, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
"$cli" network "$work/loop.json" "${isolated[@]}" >"$work/loop.out" 2>"$work/loop.err"
rc=$?
[ "$rc" -eq 1 ] || { echo "a loop exited $rc"; exit 1; }
[ ! -s "$work/loop.out" ] || { echo "a loop printed a table"; exit 1; }
grep -q "管网中有环" "$work/loop.err" || { echo "a loop was not named"; cat "$work/loop.err"; exit 1; }

# An outfall level above the pipes: flagged; exit 0, or 3 under --strict.
"$python" - "$example" "$work/high.json" <<'PY'
import json, sys
n = json.load(open(sys.argv[1], encoding="utf-8"))
n["nodes"][-1]["lowestInvert_m"] = 11.5
json.dump(n, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
"$cli" network "$work/high.json" "${isolated[@]}" >/dev/null 2>"$work/high.err" ||
    { echo "a flagged design failed"; exit 1; }
grep -q "管段 W5：出水口 O1 处管内底标高" "$work/high.err" || { echo "no flag"; cat "$work/high.err"; exit 1; }
"$cli" network "$work/high.json" --strict "${isolated[@]}" >/dev/null 2>&1
rc=$?
[ "$rc" -eq 3 ] || { echo "--strict exited $rc"; exit 1; }

# --save keeps what the options changed.
"$cli" network "$example" -P 5 --save "$work/saved.json" "${isolated[@]}" >/dev/null || exit 1
grep -q '"returnPeriod_y": 5' "$work/saved.json" || { echo "P not saved"; exit 1; }
# The two tables of the same network, imported and saved, design as the network file does.
"$python" - "$example" "$work" <<'PY'
import csv, json, sys
n = json.load(open(sys.argv[1], encoding="utf-8"))
with open(sys.argv[2] + "/nodes.csv", "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f)
    w.writerow(["井号", "地面标高(m)", "X", "Y", "类型", "最低管内底标高"])
    for d in n["nodes"]:
        w.writerow([d["id"], d["ground_m"], d["x_m"], d["y_m"],
                    "出水口" if d.get("outfall") else "检查井", d.get("lowestInvert_m", "")])
with open(sys.argv[2] + "/pipes.csv", "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f)
    w.writerow(["材质", "管段编号", "起点", "终点", "汇水面积(ha)", "径流系数"])
    for p in n["pipes"]:
        w.writerow([p["material"], p["id"], p["from"], p["to"], p["area_ha"], p["runoff"]])
PY
"$cli" network --import "$work/nodes.csv" "$work/pipes.csv" --save "$work/imported.json" \
    "${isolated[@]}" >/dev/null || { echo "import failed"; exit 1; }
"$cli" network "$work/imported.json" --province 北京 --city 北京[I区] --csv "${isolated[@]}" \
    >"$work/imported.csv" || { echo "imported design failed"; exit 1; }
cmp -s "$work/table.csv" "$work/imported.csv" || { echo "the imported tables design otherwise"; exit 1; }

# The profile from a branch head in the three formats; an unknown node is refused. Without a
# runtime directory Qt warns in English on its own: the user sees nothing of it. A second run
# writes the same DXF.
env -u XDG_RUNTIME_DIR "$cli" network "$example" --profile Y4 --svg "$work/p.svg" --pdf "$work/p.pdf" \
    --dxf "$work/p.dxf" "${isolated[@]}" >/dev/null 2>"$work/p.err" || { echo "profile failed"; exit 1; }
[ -s "$work/p.err" ] && { echo "the profile printed on stderr: $(cat "$work/p.err")"; exit 1; }
"$cli" network "$example" --profile Y4 --dxf "$work/again.dxf" "${isolated[@]}" >/dev/null 2>&1 &&
    cmp -s "$work/p.dxf" "$work/again.dxf" || { echo "a second DXF differs"; exit 1; }
head -c 5 "$work/p.pdf" | grep -q "%PDF-" || { echo "no PDF"; exit 1; }
grep -q "Y4" "$work/p.svg" && grep -q "O1" "$work/p.svg" || { echo "the SVG lacks the path's manholes"; exit 1; }
grep -q "AC1015" "$work/p.dxf" || { echo "no DXF"; exit 1; }
"$cli" network "$example" --profile Y9 --dxf "$work/none.dxf" "${isolated[@]}" >/dev/null 2>"$work/none.err"
rc=$?
[ "$rc" -eq 1 ] && [ ! -e "$work/none.dxf" ] && grep -q "Y9" "$work/none.err" ||
    { echo "an unknown node: exit $rc"; exit 1; }
# The SWMM input file: its conduits are the network's pipes, its rain the storm command's steps
# in mm/h; a storm that cannot be made or options without --swmm leave the old file alone.
"$cli" network "$example" --swmm "$work/net.inp" --storm 5,60,5,0.4 "${isolated[@]}" >/dev/null ||
    { echo "--swmm failed"; exit 1; }
"$cli" storm --province 北京 --city 北京[I区] -P 5 --duration 60 --step 5 --json "${isolated[@]}" \
    >"$work/storm.json" || { echo "storm failed"; exit 1; }
"$python" - "$example" "$work/net.inp" "$work/storm.json" <<'PY' || exit 1
import json, sys
n = json.load(open(sys.argv[1], encoding="utf-8"))
storm = json.load(open(sys.argv[3], encoding="utf-8"))
sections, name = {}, None
for line in open(sys.argv[2], encoding="utf-8"):
    if name != "TITLE":
        line = line.split(";")[0]
    line = line.strip()
    if not line:
        continue
    if line.startswith("["):
        name = line[1:line.index("]")]
        sections[name] = []
    else:
        sections[name].append(line if name == "TITLE" else line.split())
assert "北京-北京[I区]" in sections["TITLE"][0], sections["TITLE"]
assert sorted(r[0] for r in sections["CONDUITS"]) == sorted(p["id"] for p in n["pipes"])
rain = [float(r[2]) for r in sections["TIMESERIES"]]
assert len(rain) == len(storm["steps"]) + 1 and rain[-1] == 0, rain
for got, step in zip(rain, storm["steps"]):
    assert abs(got - step["intensity_mmh"]) < 1e-4, (got, step)
options = dict(r[:2] for r in sections["OPTIONS"])
assert options["FLOW_UNITS"] == "LPS" and options["END_TIME"] == "03:00:00", options
PY
cp "$work/net.inp" "$work/old.inp"
"$cli" network "$example" --swmm "$work/net.inp" --storm ,60,7 "${isolated[@]}" >/dev/null 2>"$work/step.err"
rc=$?
[ "$rc" -eq 1 ] && cmp -s "$work/net.inp" "$work/old.inp" ||
    { echo "a step that does not divide T: exit $rc"; cat "$work/step.err"; exit 1; }
# The storm's boundary on its peak (r·T = 62.99999999999999) once made the file fail to be written.
"$cli" network "$example" --swmm "$work/peak.inp" --storm 3,180,1,0.35 "${isolated[@]}" >/dev/null \
    2>"$work/peak.err" || { echo "a storm peaking on a boundary: $(cat "$work/peak.err")"; exit 1; }
[ "$(sed -n '/^\[TIMESERIES\]/,/^\[/p' "$work/peak.inp" | grep -c '^DesignStorm')" -eq 181 ] ||
    { echo "not 180 steps and the closing 0"; exit 1; }
# Every refusal comes before anything is printed or written, the late ones too (no formula holds
# for T = 2000 min); with --json it is the error object calc prints.
while IFS='|' read -r options code; do
    rm -f "$work/late.xlsx" "$work/late.inp"
    # shellcheck disable=SC2086
    "$cli" network $options --xlsx "$work/late.xlsx" --swmm "$work/late.inp" "${isolated[@]}" \
        >"$work/late.out" 2>"$work/late.err"
    rc=$?
    [ "$rc" -eq 1 ] && [ ! -s "$work/late.out" ] && [ -s "$work/late.err" ] &&
        [ ! -e "$work/late.xlsx" ] && [ ! -e "$work/late.inp" ] ||
        { echo "$options: exit $rc, $(wc -c <"$work/late.out") bytes out: $(cat "$work/late.err")"; exit 1; }
    # shellcheck disable=SC2086
    "$cli" network $options --json --swmm "$work/late.inp" "${isolated[@]}" >"$work/late.json" 2>/dev/null
    "$python" -c 'import json,sys; e = json.load(open(sys.argv[1]))["error"]; assert e["code"] == int(sys.argv[2]) and e["text"], e' \
        "$work/late.json" "$code" || { echo "$options: no JSON error"; cat "$work/late.json"; exit 1; }
done <<CASES
$example --storm ,2000|224
$example --storm 1e308|146
$example --storm 1e-9|146
$example --storm ,60,7|143
$example --storm ,120,1e-6|144
$example --storm 3,1e-300,1e-300|147
$example --storm ,1,0.005|148
$work/no-such-network.json|330
CASES
"$cli" network "$example" --swmm "$work/no/such/dir/a.inp" "${isolated[@]}" >/dev/null 2>"$work/unwritable.err"
rc=$?
[ "$rc" -eq 1 ] && grep -q "无法保存 SWMM 输入文件" "$work/unwritable.err" ||
    { echo "an unwritable .inp: exit $rc"; cat "$work/unwritable.err"; exit 1; }
for bad in "--swmm $work/net.inp --storm 5,x" "--swmm $work/net.inp --storm 1,2,3,4,5" \
           "--storm 5" "--swmm $work/net.inp --swmm-runoff 0.9,0.1"; do
    # shellcheck disable=SC2086
    "$cli" network "$example" $bad "${isolated[@]}" >/dev/null 2>&1
    rc=$?
    [ "$rc" -eq 2 ] && cmp -s "$work/net.inp" "$work/old.inp" || { echo "$bad: exit $rc"; exit 1; }
done
# The detailed calculation's chain writes the same kind of file: a conduit per segment, named by
# its label, between manholes numbered along the chain, the last a free outfall.
chain="$(dirname "$0")/data/detail_beijing.txt"
"$cli" detail "$chain" --initial --swmm "$work/chain.inp" "${isolated[@]}" >"$work/chain.txt" ||
    { echo "detail --swmm failed"; exit 1; }
"$python" - "$work/chain.inp" "$work/chain.txt" <<'PY' || exit 1
import sys
sections, name = {}, None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.split(";")[0].strip() if name != "TITLE" else line.strip()
    if line.startswith("["):
        name = line[1:line.index("]")]
        sections[name] = []
    elif line:
        sections[name].append(line.split())
rows = [l.split("\t") for l in open(sys.argv[2], encoding="utf-8")][1:]
labels = [r[0] for r in rows if "-" in r[0]]
conduits = [r[0] for r in sections["CONDUITS"]]
assert conduits == labels, (conduits, labels)
last = str(len(labels) + 1)
assert sections["OUTFALLS"] == [[last, sections["OUTFALLS"][0][1], "FREE", "NO"]], sections["OUTFALLS"]
assert [r[0] for r in sections["JUNCTIONS"]] == [str(i + 1) for i in range(len(labels))]
PY
# SWMM shows the first three title lines only: the chain's relative levels and an extrapolated
# storm are named first.
sed -n 2p "$work/chain.inp" | grep -q "相对标高" || { echo "the chain's title"; head -5 "$work/chain.inp"; exit 1; }
"$cli" network "$example" --province 广东 --city 深圳[西部流域] --swmm "$work/beyond.inp" \
    --storm 5,360,10 --extrapolate "${isolated[@]}" >/dev/null 2>&1 || { echo "--extrapolate failed"; exit 1; }
sed -n 2p "$work/beyond.inp" | grep -q "外推" || { echo "the extrapolated title"; head -5 "$work/beyond.inp"; exit 1; }
# Every output path is checked before the first file is written: a folder that is missing or is a
# file, a path that is a folder or a device, is refused naming its option and path, and no file of
# the command is left behind, with --json as the error object whose field is the option.
# An output that names an input or another output, however the path is written, is refused the
# same way; the inputs stay as they were.
mkdir -p "$work/out" && : >"$work/plain"
chain="$(dirname "$0")/data/detail_beijing.txt"
bj=(--province 北京 --city 北京[I区])
cp "$example" "$work/own.json" && cp "$chain" "$work/own.txt" && cp "$work/pipes.csv" "$work/pipes.old"
ln -sf own.json "$work/link.json"
while IFS='|' read -r options option path code; do
    rm -f "$work/out"/*
    # shellcheck disable=SC2086
    "$cli" $options "${isolated[@]}" >"$work/refused.out" 2>"$work/refused.err"
    rc=$?
    [ "$rc" -eq 1 ] && [ -z "$(ls "$work/out")" ] && grep -qF -- "$path（$option）：" "$work/refused.err" ||
        { echo "$options: exit $rc, wrote $(ls "$work/out"): $(cat "$work/refused.err")"; exit 1; }
    [ "${options%% *}" = table ] && continue # its --xlsx and --json are one or the other
    # shellcheck disable=SC2086
    "$cli" $options --json "${isolated[@]}" >"$work/refused.json" 2>/dev/null
    rc=$?
    "$python" -c 'import json,sys; e = json.load(open(sys.argv[1]))["error"]; assert e["code"] == int(sys.argv[2]) and e["field"] == sys.argv[3], e' \
        "$work/refused.json" "$code" "$option" && [ "$rc" -eq 1 ] && [ -z "$(ls "$work/out")" ] ||
        { echo "$options --json: exit $rc, $(cat "$work/refused.json")"; exit 1; }
done <<CASES
network $example --swmm $work/none/s.inp --xlsx $work/out/s.xlsx --save $work/out/s.json|--swmm|$work/none/s.inp|342
network $example --xlsx $work/none/s.xlsx --save $work/out/s.json|--xlsx|$work/none/s.xlsx|342
network $example --profile Y1 --svg $work/none/a.svg --dxf $work/out/s.dxf --save $work/out/s.json|--svg|$work/none/a.svg|342
network $example --save $work/out/s.json --xlsx $work/plain/s.xlsx|--xlsx|$work/plain/s.xlsx|343
network $example --xlsx $work/out/s.xlsx --save $work/out|--save|$work/out|344
network $example --profile Y1 --svg $work/out/a.svg --pdf /dev/null|--pdf|/dev/null|344
network --import $work/nodes.csv $work/pipes.csv --save $work/none/i.json|--save|$work/none/i.json|342
detail $chain --xlsx $work/out/d.xlsx --swmm $work/none/d.inp|--swmm|$work/none/d.inp|342
detail $chain --xlsx $work/none/d.xlsx --save $work/out/d.txt|--xlsx|$work/none/d.xlsx|342
storm ${bj[*]} --xlsx $work/none/s.xlsx|--xlsx|$work/none/s.xlsx|342
table ${bj[*]} --xlsx $work/out|--xlsx|$work/out|344
network $work/own.json --profile Y4 --svg $work/own.json|--svg|$work/own.json|346
network $work/link.json --xlsx $work/own.json|--xlsx|$work/own.json|346
network $work/own.json --profile Y4 --dxf $work/out/../own.json|--dxf|$work/out/../own.json|346
network $work/own.json --save $work/link.json --swmm $work/link.json|--swmm|$work/link.json|346
network $example --xlsx $work/out/s.xlsx --profile Y4 --svg $work/out/s.xlsx|--svg|$work/out/s.xlsx|346
network $example --swmm $work/out/s.inp --save $work/out/../out/s.inp|--swmm|$work/out/s.inp|346
network $example --xlsx $work/none.ini|--xlsx|$work/none.ini|346
network --import $work/nodes.csv $work/pipes.csv --save $work/pipes.csv|--save|$work/pipes.csv|346
detail $work/own.txt --initial --xlsx $work/own.txt|--xlsx|$work/own.txt|346
detail $work/own.txt --swmm $work/out/../own.txt|--swmm|$work/out/../own.txt|346
detail $chain --save $work/out/d.txt --xlsx $work/out/d.txt|--save|$work/out/d.txt|346
CASES
cmp -s "$work/own.json" "$example" && cmp -s "$work/own.txt" "$chain" && cmp -s "$work/pipes.csv" "$work/pipes.old" ||
    { echo "an input was written over"; exit 1; }
# --save back onto the file read is what it asks for: the file is read in full first.
"$cli" network "$work/link.json" -P 5 --save "$work/own.json" "${isolated[@]}" >/dev/null &&
    grep -q '"returnPeriod_y": 5' "$work/own.json" || { echo "network --save back"; exit 1; }
"$cli" detail "$work/own.txt" --initial --save "$work/out/../own.txt" "${isolated[@]}" >/dev/null &&
    "$cli" detail "$work/own.txt" "${isolated[@]}" >/dev/null || { echo "detail --save back"; exit 1; }
# A value refused on the command line is the same error object as one refused in the file.
"$cli" network "$example" --json -P 0 "${isolated[@]}" >"$work/p0.json" 2>"$work/p0.err"
rc=$?
"$python" -c 'import json,sys; e = json.load(open(sys.argv[1]))["error"]; assert e["code"] == 132 and e["field"] == "-P", e' \
    "$work/p0.json" && [ "$rc" -eq 2 ] && grep -qF -- "-P 的值“0”" "$work/p0.err" ||
    { echo "-P 0 --json: exit $rc, $(cat "$work/p0.json")"; exit 1; }
# A storm the detailed chain cannot take is refused before its book is written.
"$cli" detail "$chain" --initial --xlsx "$work/out/late.xlsx" --swmm "$work/out/late.inp" --storm ,2000 \
    "${isolated[@]}" >/dev/null 2>"$work/late.err"
rc=$?
[ "$rc" -eq 1 ] && [ -z "$(ls "$work/out")" ] ||
    { echo "detail --storm ,2000: exit $rc, wrote $(ls "$work/out"): $(cat "$work/late.err")"; exit 1; }
# Nor is the table printed first: stdout is empty, or under --json the error object alone.
"$cli" detail "$chain" --initial --swmm "$work/out/late.inp" --storm ,2000 "${isolated[@]}" \
    >"$work/late.out" 2>/dev/null
rc=$?
[ "$rc" -eq 1 ] && [ ! -s "$work/late.out" ] || { echo "detail --storm ,2000 printed: $(cat "$work/late.out")"; exit 1; }
"$cli" detail "$chain" --initial --swmm "$work/out/late.inp" --storm ,2000 --json "${isolated[@]}" \
    >"$work/late.json" 2>/dev/null
rc=$?
"$python" -c 'import json,sys; o = json.load(open(sys.argv[1])); assert list(o) == ["error"] and o["error"]["code"] == 224, o' \
    "$work/late.json" && [ "$rc" -eq 1 ] && [ -z "$(ls "$work/out")" ] ||
    { echo "detail --storm ,2000 --json: exit $rc, $(cat "$work/late.json")"; exit 1; }
echo ok
