#!/usr/bin/env bash
# Several copies of the program import a change to one city's formula at once. Each one either
# writes or is refused naming what the file holds now; no write goes over a value its own preview
# did not show as the "before", so the writers' changes form one chain from the value the file
# had to the value it ends with.
# Usage: parallel_imports.sh CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "$*"; exit 1; }
copies=8

printf '%s\r\n' '50001|广东|广州|4369|3000|0.5||10|0.7' >"$work/user.txt"
a1_in_file() { cut -d'|' -f5 "$work/user.txt" | tr -d '\r'; }

for round in 1 2 3; do
    start=$(a1_in_file)
    pids=()
    for i in $(seq 1 $copies); do
        value=$((3000 + round * 100 + i))
        printf 'province,city,unit,a1,c,b,n,title,id\n广东,广州,L/(s·ha),%s,0.5,10,0.7,自定义,50001\n' \
            "$value" >"$work/in-$i.csv"
        "$cli" user-formulas --import "$work/in-$i.csv" --yes --user-formulas "$work/user.txt" \
            --pipes "$work/none.ini" >"$work/out-$i" 2>"$work/err-$i" &
        pids+=($!)
    done
    writers=()
    for i in $(seq 1 $copies); do
        wait "${pids[$((i - 1))]}"
        rc=$?
        if [ $rc -eq 0 ] && grep -q '^已写入 ' "$work/err-$i"; then
            writers+=("$(sed -n 's/.*a1：\([0-9]*\) → \([0-9]*\)）$/\1 \2/p' "$work/out-$i")")
        elif [ $rc -eq 1 ] &&
            grep -q '在预览之后已被另一个窗口或程序修改：第 2 行要修改的 广东-广州 的公式（编号 50001）a1 预览时为 [0-9]*，文件中现在是 [0-9]*。' "$work/err-$i"; then
            :
        else
            fail "round $round copy $i: exit $rc, $(cat "$work/out-$i" "$work/err-$i")"
        fi
    done
    [ ${#writers[@]} -ge 1 ] || fail "round $round: nobody wrote"
    # Follow the chain of before → after from the value the round began with.
    at=$start
    for _ in "${writers[@]}"; do
        next=
        for w in "${writers[@]}"; do
            [ "${w% *}" = "$at" ] && next=${w#* }
        done
        [ -n "$next" ] || fail "round $round: no writer saw $at as the before (${writers[*]})"
        at=$next
    done
    [ "$(a1_in_file)" = "$at" ] ||
        fail "round $round: the file holds $(a1_in_file), the writers' chain ends at $at"
    [ "$(grep -c . "$work/user.txt")" -eq 1 ] || fail "round $round: $(cat "$work/user.txt")"
done
echo ok
