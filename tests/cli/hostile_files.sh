#!/usr/bin/env bash
# Files a hostile or careless user points the program at, and ways a run can end: an endless
# device and a FIFO without a writer are refused by name without hanging or exhausting memory,
# nothing but a regular file or a new path is written, a network file or option holding a number
# or an id no design holds is refused by its field, and no copy of the formula database stays in
# the temporary folder however the process ends.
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
# The network file is read as the data file is: only a regular file within the size of a design's
# files, each of these refused by name at once.
example="$(dirname "$0")/../../docs/examples/network-example.json"
ln -s /dev/zero "$work/zero.json"
mkdir "$work/folder.json"
truncate -s 65M "$work/large.json"
for row in "$work/fifo|不是普通文件，不读取" "/dev/zero|不是普通文件，不读取" \
    "/dev/urandom|不是普通文件，不读取" "$work/zero.json|不是普通文件，不读取" \
    "$work/folder.json|不是普通文件，不读取" "$work/large.json|文件大于64 MB，不读取"; do
    file=${row%%|*} why=${row#*|}
    timeout 20 "$cli" network "$file" "${isolated[@]}" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "network $file exited $rc: $(cat "$work/err")"
    grep -qx "无法读取管网文件 $file：$why" "$work/err" ||
        fail "network $file was not refused by name: $(cat "$work/err")"
done
rm -f "$work/large.json"
# A number no design holds, a count given as a fraction and an id that would start a section of
# the SWMM file: each refused by its field, nothing printed or written.
while IFS='|' read -r from to message; do
    sed "s/$from/$to/" "$example" >"$work/net.json"
    cmp -s "$example" "$work/net.json" && fail "the example has no $from"
    "$cli" network "$work/net.json" "${isolated[@]}" --swmm "$work/net.inp" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "network with $to exited $rc: $(cat "$work/err")"
    grep -qxF "管网文件有误：$work/net.json：$message" "$work/err" ||
        fail "network with $to was not refused by its field: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "network with $to printed a table"
    [ -e "$work/net.inp" ] && fail "network with $to wrote a SWMM file"
done <<'ROWS'
"ground_m": 12.60|"ground_m": 1e308|nodes[1].ground_m 为 1E308，应在 -500～9000 m 之间
"ground_m": 12.60|"ground_m": 12600|nodes[1].ground_m 为 12600，应在 -500～9000 m 之间
"area_ha": 0.85|"area_ha": 1e308|pipes[1].area_ha 为 1E308，应在 0～100000 ha 之间
"area_ha": 0.85|"addedFlow_ls": -200, "area_ha": 0.85|pipes[1].addedFlow_ls 为 -200，应在 0～1000000 L/s 之间
"area_ha": 0.85|"addedFlow_ls": -1e308, "area_ha": 0.85|pipes[1].addedFlow_ls 为 -1E308，应在 0～1000000 L/s 之间
"t1_min": 10|"t1_min": 10, "formula": 1.7|design.formula 为 1.7，应为整数
"t1_min": 10|"t1_min": 10, "minCover_m": -0.5|design.minCover_m 为 -0.5，应在 0～5 m 之间
"t1_min": 10|"t1_min": 10, "minVelocity_ms": 0|design.minVelocity_ms 为 0，应在 0.1～3 m/s 之间
"t1_min": 10|"t1_min": 10, "maxDepth_m": -1|design.maxDepth_m 为 -1，应在 0.5～30 m 之间
"returnPeriod_y": 3|"returnPeriod_y": 1e308|design.returnPeriod_y 为 1E308，应在 0.1～1000 年之间
"id": "W1"|"id": "W1\\n[INFLOWS]\\nY1 FLOW \\"\\" 5000"|pipes[1].id 含有换行符或控制字符（U+000A），编号和文字中不能有这些字符
ROWS
# The options of the design and of its SWMM file likewise.
while IFS='|' read -r options message; do
    # shellcheck disable=SC2086 # the options are words
    "$cli" network "$example" "${isolated[@]}" $options >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 2 ] || fail "network $options exited $rc: $(cat "$work/err")"
    grep -qxF -e "$message" "$work/err" || fail "network $options was not refused: $(cat "$work/err")"
    [ -e "$work/net.inp" ] && fail "network $options wrote a SWMM file"
done <<ROWS
-P 1e308|-P 的值“1e308”应在 0.1～1000 年之间
--t1 0.001|--t1 的值“0.001”应在 1～60 min 之间
--swmm $work/net.inp --swmm-flow-length 1e-320|--swmm-flow-length 的值“1e-320”应在 0.1～10000 m 之间
--swmm $work/net.inp --swmm-slope 1e9|--swmm-slope 的值“1e9”应在 0.01～100 % 之间
--profile Y1 --dxf $work/y1.dxf --vertical-scale 1e-300|--vertical-scale 的值“1e-300”应在 1～100000 之间
ROWS

# A NUL byte in a field is shown, and the message goes on after it.
LC_ALL=C sed 's/^1=50|/1=5\x00x|/' "$data" >"$work/nul.txt"
"$cli" detail "$work/nul.txt" "${isolated[@]}" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "a NUL byte in a field was accepted"
grep -q "第1项“5<U+0000>x”不是数字" "$work/err" || fail "the NUL cut the message: $(cat -v "$work/err")"

# A data file's number no segment holds is refused by its segment, field and range, whatever the
# output: a length of 1e308 once aborted the command (exit 134), an added flow of -200 designed
# a negative flow, and a storm's P of 1e308 was taken.
while IFS='@' read -r from to options message; do
    LC_ALL=C sed "s/$from/$to/" "$data" >"$work/bad.txt"
    cmp -s "$data" "$work/bad.txt" && fail "the data file has no $from"
    # shellcheck disable=SC2086 # the options are words
    "$cli" detail "$work/bad.txt" --initial "${isolated[@]}" $options >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "detail with $to $options exited $rc: $(cat "$work/err")"
    grep -qxF -e "$message" "$work/err" || fail "detail with $to was not refused: $(cat "$work/err")"
    if [ "$options" = --json ]; then
        # Under --json the refusal is the error object, and nothing else.
        python3 -c 'import json,sys; e=json.load(open(sys.argv[1])); assert "error" in e and "segments" not in e' \
            "$work/out" || fail "detail with $to --json printed more than its error: $(cat "$work/out")"
    else
        [ -s "$work/out" ] && fail "detail with $to printed a table"
    fi
    [ -e "$work/bad.xlsx" ] && fail "detail with $to wrote a book"
done <<ROWS
^1=50|@1=1e308|@@管段1：管段长度“1E308”应在 0.01～100000 m 之间
^1=50|@1=1e308|@--json@管段1：管段长度“1E308”应在 0.01～100000 m 之间
^1=50|@1=1e308|@--xlsx $work/bad.xlsx@管段1：管段长度“1E308”应在 0.01～100000 m 之间
^1=50|0.5|@1=50|1e308|@@管段1：本段汇水面积“1E308”应在 0～100000 ha 之间
|0|0|5|0|@|0|0|-200|0|@@管段3：附加流量“-200”应在 0～1000000 L/s 之间
|0|0|5|0|@|0|0|-1e308|0|@@管段3：附加流量“-1E308”应在 0～1000000 L/s 之间
^1=50|0.5|0|3|@1=50|0.5|0|1e308|@@管段1：重现期“1E308”应在 0.1～1000 年之间
ROWS
"$cli" detail "$data" --initial "${isolated[@]}" --swmm "$work/bad.inp" --storm 1e308 \
    >"$work/out" 2>"$work/err"
[ $? -eq 1 ] && grep -qxF "设计降雨的重现期P“1e308”应在 0.1～1000 年之间" "$work/err" ||
    fail "detail --storm 1e308 was not refused: $(cat "$work/err")"
[ -e "$work/bad.inp" ] && fail "detail --storm 1e308 wrote a SWMM file"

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
