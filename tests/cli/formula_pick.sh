#!/usr/bin/env bash
# A formula picked by its number for `network` and `storm`: used where the city's list is taken as
# it is or 总公式优先 holds, set aside with a notice where the city chooses by P and t, refused
# beyond the list. Each row: command, city, the pick (a file key or options), the formula used, the
# notice, and for the network the intensity at the head pipe (t = t1 = 8 min, P 5).
# Usage: formula_pick.sh CLI PYTHON3 WORK_DIR
set -u
cli=$1 python=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
fail() { echo "$*"; exit 1; }

# One pipe at 广州[中心城区]: its head's duration is t1, so its q is the formula's at P 5, t 8.
network() { # design keys
    cat >"$work/net.json" <<JSON
{"format": "raindesk-network", "version": 1,
 "design": {"province": "广东", "city": "广州[中心城区]", "returnPeriod_y": 5, "t1_min": 8$1},
 "nodes": [{"id": "Y1", "ground_m": 12.6}, {"id": "O1", "ground_m": 12.1, "outfall": true}],
 "pipes": [{"id": "W1", "from": "Y1", "to": "O1", "length_m": 50, "area_ha": 0.5, "runoff": 0.65,
            "material": "钢筋混凝土管"}]}
JSON
}
# The formulas, checked by hand against data/storm.csv: 公式四 (P=5, chosen by P and t at t 8)
# 14788.685/(t+31.311)^0.928 = 490.03; 公式二十三 (短历时总公式)
# 13290.603(1+0.607lgP)/(t+39.126)^0.956 = 475.88 at P 5, t 8.
auto='q=14788.685/(t+31.311)^0.928 (L/s.ha)'
main='q=13290.603(1+0.607lgP)/(t+39.126)^0.956 (L/s.ha)'
beijing_main='q=2719(1+0.960lgP)/(t+11.591)^0.902 (L/s.ha)'
set_aside='提示：广东-广州[中心城区]的公式按P和t自动选择，所选的“公式二十三 短历时总公式 (t≤180min)”没有采用'

# command | file keys | options | exit | formula | notice (stderr) | q at the head pipe
rows=(
    "network|||0|$auto||490.03"
    "network|, \"formula\": 23||0|$auto|$set_aside|490.03"
    "network||--formula 23|0|$auto|$set_aside|490.03"
    "network|, \"formula\": 1, \"mainFormulaFirst\": true||0|$main||475.88"
    "network||--formula 1 --main-formula-first|0|$main||475.88"
    "network|, \"mainFormulaFirst\": true||0|$main||475.88"
    "network||--formula 25|1||广州[中心城区] 的公式列表中有 24 个公式，编号应在1到24之间|"
    "network||--formula 3 --main-formula-first|1||总公式优先时 广东-广州[中心城区] 的公式列表只列总公式和自定义公式，共 2 个|"
    "network|, \"mainFormulaFirst\": \"yes\"||1||design.mainFormulaFirst 应为 true 或 false|"
    "storm||--province 广东 --city 广州[中心城区] --formula 23|0|$auto|$set_aside|"
    "storm||--province 广东 --city 广州[中心城区] --formula 4|0|$auto|提示：广东-广州[中心城区]的公式按P和t自动选择，所选的“公式四 短历时单一重现期 P=5 (t≤180min)”没有采用；要按它生成雨型，请选总公式优先（--main-formula-first）|"
    "storm||--province 广东 --city 广州[中心城区] --formula 1 --main-formula-first|0|$main||"
    "storm||--province 北京 --city 北京[I区] --formula 3|1||北京-北京[I区] 的公式列表中有 2 个公式，编号应在1到2之间|"
    "storm||--province 北京 --city 北京[I区] --formula 2 --main-formula-first|0|$beijing_main||"
    "storm||--province 北京 --city 北京[I区] --formula 2|0|$beijing_main|提示：北京-北京[I区]的公式按P和t自动选择，所选的“公式二 总公式 (5<t≤1440min)”没有采用|"
    "storm||--province 海南 --city 海口 --formula 2|1||海南-海口 的公式列表中有 1 个公式，编号应在1到1之间|"
)
n=0
for row in "${rows[@]}"; do
    n=$((n + 1))
    IFS='|' read -r command keys options code formula notice q <<<"$row"
    read -ra opts <<<"$options"
    if [ "$command" = network ]; then
        network "$keys"
        "$cli" network "$work/net.json" --json "${opts[@]}" "${isolated[@]}" >"$work/out" 2>"$work/err"
    else
        "$cli" storm -P 5 --duration 120 --json "${opts[@]}" "${isolated[@]}" >"$work/out" 2>"$work/err"
    fi
    rc=$?
    [ $rc -eq "$code" ] || fail "row $n ($command$keys $options): exit $rc, $(cat "$work/err")"
    if [ -n "$notice" ]; then
        grep -qF -- "$notice" "$work/err" || fail "row $n: stderr lacks “$notice”: $(cat "$work/err")"
    elif [ "$code" -eq 0 ]; then
        [ ! -s "$work/err" ] || fail "row $n: an unexpected notice: $(cat "$work/err")"
    fi
    [ "$code" -eq 0 ] || continue
    "$python" - "$work/out" "$formula" "$notice" "$q" <<'PY' || fail "row $n ($command$keys $options)"
import json, sys
out, formula, notice, q = sys.argv[1:]
d = json.load(open(out, encoding="utf-8"))
assert d["formulas"] == [formula], d["formulas"]
if "pipes" in d:
    assert round(d["pipes"][0]["intensity_lsha"], 2) == float(q), d["pipes"][0]["intensity_lsha"]
    # The JSON says what was set aside too, and never names an item that was not used.
    assert (notice != "") == any(notice in x for x in d["notices"]), d["notices"]
    assert d["formulaItem"] == ("公式二十三 短历时总公式 (t≤180min)" if "13290" in formula
                                else "按P-t自动选择"), d["formulaItem"]
else:
    # The storm's JSON says what was set aside, as the network's does, and its notice names the
    # storm's own option, never the network file's key.
    assert (notice != "") == any(notice in x for x in d["notices"]), d["notices"]
    for x in d["notices"]:
        if "没有采用" in x:
            assert "要按它生成雨型，请选总公式优先（--main-formula-first）" in x, x
            assert "mainFormulaFirst" not in x, x
PY
done

# 总公式优先 goes with the file when it is saved, and a file without it is written as before.
network ''
"$cli" network "$work/net.json" --main-formula-first --save "$work/saved.json" "${isolated[@]}" \
    >/dev/null 2>&1 || fail "saving with --main-formula-first failed"
grep -q '"mainFormulaFirst": true' "$work/saved.json" || fail "the saved file lost 总公式优先"
"$cli" network "$work/net.json" --save "$work/plain.json" "${isolated[@]}" >/dev/null 2>&1 ||
    fail "saving failed"
grep -q 'mainFormulaFirst' "$work/plain.json" && fail "a file without 总公式优先 got the key"
echo ok
