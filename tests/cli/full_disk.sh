#!/usr/bin/env bash
# A full disk is named as such when the data file or the book cannot be written, and the old
# file stays whole. The disk is a tiny tmpfs in a mount namespace of the test's own; where the
# system allows no such namespace the test is skipped.
# Usage: full_disk.sh CLI DATA_FILE WORK_DIR
set -u
cli=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work/disk"
if [ "$(id -u)" -eq 0 ]; then namespace=(unshare -m); else namespace=(unshare -rm); fi
"${namespace[@]}" true 2>/dev/null || { echo "no mount namespace here"; exit 77; }

"${namespace[@]}" bash -s -- "$cli" "$data" "$work" <<'INNER'
set -u
cli=$1 data=$2 work=$3
fail() { echo "$1"; exit 1; }
mount -t tmpfs -o size=64k tmpfs "$work/disk" 2>/dev/null || exit 77
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
printf 'old' >"$work/disk/saved.txt"
printf 'old' >"$work/disk/book.xlsx"
dd if=/dev/zero of="$work/disk/filler" bs=4k count=64 2>/dev/null
for option in "--save $work/disk/saved.txt" "--xlsx $work/disk/book.xlsx"; do
    # shellcheck disable=SC2086
    "$cli" detail "$data" --initial "${isolated[@]}" $option >/dev/null 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "$option on a full disk exited $rc: $(cat "$work/err")"
    grep -q "磁盘已满" "$work/err" || fail "$option: the full disk was not named: $(cat "$work/err")"
done
[ "$(cat "$work/disk/saved.txt")" = old ] || fail "the old data file was not kept"
[ "$(cat "$work/disk/book.xlsx")" = old ] || fail "the old book was not kept"
[ "$(ls -A "$work/disk" | wc -l)" -eq 3 ] || fail "left on the disk: $(ls -A "$work/disk")"
INNER
