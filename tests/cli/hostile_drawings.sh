#!/usr/bin/env bash
# What a network file's ids and levels can make the network command write. A ground level typed
# in centimetres at one manhole is refused before the table is printed or any file is written,
# naming the manhole and its level; ids with markup, quotes and commas come back from the CSV, the
# text table, the SVG and the DXF as they are, and the SVG holds no element of theirs.
# Usage: hostile_drawings.sh CLI PYTHON3 READ_DXF EXAMPLE WORK_DIR
set -u
cli=$1 python=$2 read_dxf=$3 example=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
fail() { echo "$1"; exit 1; }

"$python" - "$example" "$work" <<'PY' || exit 1
import json, sys
network = json.load(open(sys.argv[1], encoding="utf-8"))
cm = json.loads(json.dumps(network))
next(n for n in cm["nodes"] if n["id"] == "Y2")["ground_m"] = 1245  # 12.45 m in centimetres
json.dump(cm, open(sys.argv[2] + "/cm.json", "w", encoding="utf-8"), ensure_ascii=False)
renames = {"Y2": "<script>alert(1)</script>", "W1": 'A&B,"1"', "Y3": "x]]>&amp;'",
           "O1": "O</title><script>alert(2)</script>"}
text = json.dumps(network, ensure_ascii=False)
for old, new in renames.items():
    text = text.replace(json.dumps(old), json.dumps(new, ensure_ascii=False))
open(sys.argv[2] + "/hostile.json", "w", encoding="utf-8").write(text)
PY

timeout 20 "$cli" network "$work/cm.json" --profile Y1 --svg "$work/cm.svg" --dxf "$work/cm.dxf" \
    "${isolated[@]}" >"$work/cm.out" 2>"$work/cm.err"
rc=$?
[ "$rc" -eq 1 ] || fail "a centimetre ground level exited $rc"
grep -q "井 Y2 的设计地面标高 1245.000 m" "$work/cm.err" || fail "the level was not named: $(cat "$work/cm.err")"
[ -s "$work/cm.out" ] && fail "a refused drawing printed the table"
[ -e "$work/cm.svg" ] || [ -e "$work/cm.dxf" ] && fail "a refused drawing wrote a file"

"$cli" network "$work/hostile.json" --csv "${isolated[@]}" >"$work/table.csv" || fail "csv failed"
"$cli" network "$work/hostile.json" "${isolated[@]}" >"$work/table.txt" || fail "text failed"
"$cli" network "$work/hostile.json" --profile Y1 --svg "$work/p.svg" --dxf "$work/p.dxf" \
    "${isolated[@]}" >/dev/null || fail "the drawing failed"
"$python" - "$work" "$read_dxf" <<'PY' || exit 1
import csv, json, subprocess, sys
import xml.etree.ElementTree as ET
work, read_dxf = sys.argv[1], sys.argv[2]
ids = ["<script>alert(1)</script>", 'A&B,"1"', "x]]>&amp;'"]
rows = list(csv.reader(open(work + "/table.csv", encoding="utf-8", newline="")))
assert len(rows) == 6 and all(len(r) == len(rows[0]) for r in rows), rows
assert ['A&B,"1"', "Y1", "<script>alert(1)</script>"] == rows[1][:3], rows[1]
lines = open(work + "/table.txt", encoding="utf-8").read().splitlines()
table = [l.split("\t") for l in lines if l.count("\t") == len(rows[0]) - 1]
assert [r[:3] for r in table[1:]] == [r[:3] for r in rows[1:]], table
svg = ET.parse(work + "/p.svg").getroot()
names = {e.tag.split("}")[-1] for e in svg.iter()}
assert "script" not in names, names
texts = "".join("".join(e.itertext()) for e in svg.iter() if e.tag.endswith("text"))
title = next(e.text for e in svg.iter() if e.tag.endswith("title"))
assert title == "雨水管道纵断面图 Y1～O</title><script>alert(2)</script>", title
dxf = json.loads(subprocess.run([sys.executable, read_dxf, work + "/p.dxf"], check=True,
                                capture_output=True).stdout)
drawn = [t["text"] for t in dxf["layers"]["文字"]["texts"]]
for i in [ids[0], ids[2]]:
    assert i in texts, (i, texts)
    assert i in drawn, (i, drawn)
PY
echo ok
