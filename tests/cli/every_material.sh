#!/usr/bin/env bash
# Every material the program ships sizes in every mode where it may serve: the roof modes for the
# pipe types the downpipe table lists (a concrete pipe is told it cannot be a downpipe), the
# outdoor estimate, the detailed calculation and the rain-pipe tool.
# Usage: every_material.sh CLI PIPE_CSV DETAIL_FILE WORK_DIR
set -u
cli=$1 pipes=$2 detail=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
failures=0
fail() { echo "$1"; failures=$((failures + 1)); }

count=0
while IFS=, read -r name type _; do
    [ "$name" = PipeName ] && continue
    count=$((count + 1))
    for mode in 1 2; do
        "$cli" calc --mode $mode --province 北京 --city '北京[I区]' --material "$name" \
            "${isolated[@]}" >"$work/out" 2>"$work/err"
        rc=$?
        if [ "$type" = 混凝土管 ]; then
            [ "$rc" -eq 1 ] && grep -q "× 混凝土管不能用作立管" "$work/out" ||
                fail "mode $mode $name: rc $rc, no downpipe refusal: $(cat "$work/err")"
            grep -q "排出管计算(充满度1.0)" "$work/out" ||
                fail "mode $mode $name: the discharge pipe was not sized"
        else
            [ "$rc" -eq 0 ] || fail "mode $mode $name: rc $rc: $(cat "$work/err")"
        fi
    done
    "$cli" calc --mode 3 --province 海南 --city 海口 --material "$name" "${isolated[@]}" \
        >"$work/out" 2>"$work/err" || fail "mode 3 $name: $(cat "$work/err")"
    grep -q "最小管径 = " "$work/out" || fail "mode 3 $name: no size"

    # Small areas, so that the smallest series (DN150 cast iron) can carry the line's flow.
    iconv -f GBK -t UTF-8 "$detail" | sed "s/HDPE双壁波纹管/$name/g" |
        sed -E 's/^([0-9]+=[^|]*)\|[^|]*\|/\1|0.005|/' |
        iconv -f UTF-8 -t GBK >"$work/detail.txt"
    "$cli" detail "$work/detail.txt" --initial "${isolated[@]}" >"$work/out" 2>"$work/err" ||
        fail "detail $name: $(cat "$work/err")"
    grep -q "	$name	" "$work/out" || fail "detail $name: the segments lost their material"

    "$cli" pipe-tool --material "$name" --flow 20 --pipes "$work/none.ini" \
        >"$work/out" 2>"$work/err" || fail "pipe-tool $name: $(cat "$work/err")"
done <"$pipes"
[ "$count" -ge 8 ] || fail "only $count materials were read from $pipes"
exit $((failures > 0))
