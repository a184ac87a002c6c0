#!/usr/bin/env bash
# Files a hostile or careless user points the program at, and ways a run can end: an endless
# device and a FIFO without a writer are refused by name without hanging or exhausting memory,
# and no copy of the formula database stays in the temporary folder however the process ends.
# Usage: hostile_files.sh CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
mkfifo "$work/fifo"
fail() { echo "$1"; exit 1; }

for file in /dev/zero "$work/fifo"; do
    timeout 20 "$cli" provinces --user-formulas "$file" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "--user-formulas $file exited $rc: $(cat "$work/err")"
    grep -q "无法读取自定义公式文件 $file：不是普通文件" "$work/err" ||
        fail "--user-formulas $file was not named: $(cat "$work/err")"
    grep -qx '北京' "$work/out" || fail "the database's provinces were lost"
done
timeout 20 "$cli" calc --province 北京 --city '北京[I区]' --pipes /dev/zero >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 1 ] || fail "--pipes /dev/zero exited $rc"
grep -q "无法读取自定义管道文件 /dev/zero：不是普通文件" "$work/err" ||
    fail "--pipes /dev/zero was not named: $(cat "$work/err")"

# A direction override in a user's city name would make the terminal show the line reversed.
printf '50001|北京|ab\xe2\x80\xaecd|4369|2001|0.811||8|0.711\r\n' >"$work/rlo.txt"
"$cli" cities --province 北京 --user-formulas "$work/rlo.txt" >"$work/out" 2>"$work/err" ||
    fail "cities with the override failed: $(cat "$work/err")"
grep -qx 'ab<U+202E>cd' "$work/out" || fail "the override reached the output: $(cat "$work/out")"
LC_ALL=C grep -q $'\xe2\x80\xae' "$work/out" && fail "the override character was written"

# A reader that stops early (SIGPIPE), a signal, and kill -9 in the middle of a run.
"$cli" formulas --province 北京 --city '北京[I区]' | head -c 10 >/dev/null
"$cli" self-test >/dev/null 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
"$cli" self-test >/dev/null 2>&1 &
pid=$!
sleep 2
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "left in the temporary folder: $left"
exit 0
