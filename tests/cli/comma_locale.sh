#!/usr/bin/env bash
# The command line under a locale whose decimal separator is a comma gives the very reports it
# gives under C. The locale is compiled with localedef into the work folder; without localedef
# the test is skipped (exit 77) with the reason.
# Usage: comma_locale.sh CLI GOLDEN_DIR WORK_DIR
set -u
cli=$1 golden=$2 work=$3
mkdir -p "$work/locale"
if ! localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >"$work/localedef.log" 2>&1 &&
    [ ! -f "$work/locale/de_DE.UTF-8/LC_NUMERIC" ]; then
    echo "skipped: localedef could not make de_DE.UTF-8: $(cat "$work/localedef.log")"
    exit 77
fi
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
comma() { LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 "$cli" "$@" "${isolated[@]}"; }
plain() { LC_ALL=C.UTF-8 "$cli" "$@" "${isolated[@]}"; }

comma calc --mode 3 --province 广东 --city 广州[中心城区] -F 30000 -P 5 -t 15 --by-inner no \
    >"$work/golden_case.out" || { echo "calc failed under the comma locale"; exit 1; }
cmp "$work/golden_case.out" "$golden/calc_mode3_pipe_guangzhou.out" || exit 1

comma calc --mode 3 --province 广东 --city 广州[中心城区] -F 30000 -P 2.5 -t 7.5 >"$work/comma.out"
plain calc --mode 3 --province 广东 --city 广州[中心城区] -F 30000 -P 2.5 -t 7.5 >"$work/plain.out"
cmp "$work/comma.out" "$work/plain.out" || exit 1
grep -q '重现期 P = 2.5年' "$work/comma.out" || { echo "P was not read as 2.5"; exit 1; }
grep -q '降雨历时 t = 7.5分钟' "$work/comma.out" || { echo "t was not read as 7.5"; exit 1; }
