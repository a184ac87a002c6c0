#!/usr/bin/env bash
# A start needs no temporary folder (the database is read where it lies in the program); an
# unreadable user formula file is named and the database's provinces, cities and formulas stay
# usable.
# Usage: startup_failures.sh CLI GOLDEN_DIR WORK_DIR
set -u
cli=$1 golden=$2 work=$3
rm -rf "$work" && mkdir -p "$work/a-folder"
touch "$work/not-a-folder"

TMPDIR="$work/not-a-folder" "$cli" provinces --user-formulas "$work/none.txt" \
    --pipes "$work/none.ini" >"$work/tmp.out" 2>"$work/tmp.err"
rc=$?
[ "$rc" -eq 0 ] || { echo "an unwritable temporary folder exited $rc: $(cat "$work/tmp.err")"; exit 1; }
cmp "$work/tmp.out" "$golden/provinces.out" || exit 1

"$cli" provinces --user-formulas "$work/a-folder" --pipes "$work/none.ini" \
    >"$work/dir.out" 2>"$work/dir.err" || { echo "provinces failed"; exit 1; }
cmp "$work/dir.out" "$golden/provinces.out" || exit 1
grep -q "无法读取自定义公式文件 $work/a-folder" "$work/dir.err" ||
    { echo "the unreadable file was not named: $(cat "$work/dir.err")"; exit 1; }
"$cli" cities --province 北京 --user-formulas "$work/a-folder" --pipes "$work/none.ini" \
    2>/dev/null | grep -qx '北京\[I区\]' || { echo "the database's cities were lost"; exit 1; }
