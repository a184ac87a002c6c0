#!/usr/bin/env bash
# Files a hostile or careless user points the program at, and ways a run can end: an endless
# device and a FIFO without a writer are refused by name without hanging or exhausting memory,
# nothing but a regular file or a new path is written, and no copy of the formula database
# stays in the temporary folder however the process ends.
# Usage: hostile_files.sh CLI DATA_FILE WORK_DIR
set -u
cli=$1 data=$2 work=$3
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

# The detailed calculation reads only a regular data file...
isolated=(--user-formulas "$work/none.txt" --pipes "$work/none.ini")
for file in /dev/zero "$work/fifo"; do
    timeout 20 "$cli" detail "$file" "${isolated[@]}" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "detail $file exited $rc: $(cat "$work/err")"
    grep -qx "打开数据文件不成功：不是普通文件，不读取" "$work/err" ||
        fail "detail $file was not refused by name: $(cat "$work/err")"
done
# ...and writes its book and data file only to a regular file or a new path: a FIFO or a device
# where they should go stays what it is (as root, --save /dev/null would have replaced it).
targets=("$work/fifo")
mknod "$work/null" c 1 3 2>/dev/null && targets+=("$work/null")
for target in "${targets[@]}"; do
    for option in --save --xlsx; do
        timeout 20 "$cli" detail "$data" --initial "${isolated[@]}" "$option" "$target" \
            >"$work/out" 2>"$work/err"
        rc=$?
        [ "$rc" -eq 1 ] || fail "detail $option $target exited $rc"
        grep -q "不是普通文件（设备、管道等），不写入" "$work/err" ||
            fail "detail $option $target was not refused: $(cat "$work/err")"
        [ -f "$target" ] && fail "detail $option replaced $target with a regular file"
    done
done
rm -f "$work/null"
# A NUL byte in a field is shown, and the message goes on after it.
LC_ALL=C sed 's/^1=50|/1=5\x00x|/' "$data" >"$work/nul.txt"
"$cli" detail "$work/nul.txt" "${isolated[@]}" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "a NUL byte in a field was accepted"
grep -q "第1项“5<U+0000>x”不是数字" "$work/err" || fail "the NUL cut the message: $(cat -v "$work/err")"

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
