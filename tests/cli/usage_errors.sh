#!/usr/bin/env bash
# A usage error exits 2 in every command and names the option; a refused value exits 1. Under
# --json either one is also the error object on stdout, its field the option at fault.
# Usage: usage_errors.sh CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
failures=0
check() { # expected-rc expected-stderr-text args...
    local rc=$1 text=$2
    shift 2
    "$cli" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" -ne "$rc" ] || ! grep -qF -- "$text" "$work/err"; then
        echo "$*: exit $got (wanted $rc), stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}
check 2 "未知的选项：--bogus" calc --bogus
check 2 "选项 --psi 缺少取值" calc --province 北京 --city '北京[I区]' --psi
check 2 "未知的选项：--bogus" provinces --bogus
check 2 "未知的选项：--bogus" detail x.txt --bogus
check 2 "选项 --xlsx 缺少取值" detail x.txt --xlsx
check 2 "未知的选项：--bogus" pipe-tool --flow 10 --bogus
check 2 "pipe-tool 需要 --flow" pipe-tool
check 2 "calc 需要 --province 和 --city" calc
check 2 "calc 需要 --province 和 --city" calc --province 北京
check 2 "选项 --flow 缺少取值" pipe-tool --flow
check 2 "未知的选项：--bogus" ditch-tool --bogus
check 2 "未知的参数：extra" ditch-tool extra
check 2 "未知的选项：--bogus" table --province 北京 --city '北京[I区]' --bogus
check 2 "未知的选项：--bogus" self-test --bogus
check 1 "应在 0.01～1 之间" calc --province 北京 --city '北京[I区]' --psi 1.2
check 1 "江苏-常州没有对应的公式" calc --province 江苏 --city 常州 -t 200
grep -qx "没有对应的公式" "$work/out" || { echo "常州 t=200 printed: $(cat "$work/out")"; failures=$((failures + 1)); }
check_json() { # expected-rc code field args...
    local rc=$1 code=$2 field=$3
    shift 3
    "$cli" "$@" --json >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" -ne "$rc" ] || ! grep -qF -- "\"code\": $code," "$work/out" ||
        ! grep -qF -- "\"field\": \"$field\"," "$work/out" || [ ! -s "$work/err" ]; then
        echo "$* --json: exit $got (wanted $rc, code $code, field $field), stdout: $(cat "$work/out")"
        failures=$((failures + 1))
    fi
}
bj=(--province 北京 --city '北京[I区]')
check_json 2 0 --bogus calc --bogus
check_json 2 0 --mode calc "${bj[@]}" --mode 4
check_json 2 0 --city calc --province 北京 --city 巴黎
check_json 2 0 --material calc "${bj[@]}" --material 纸管
check_json 1 102 "[综合径流系数ψ]" calc "${bj[@]}" --psi 1.2
check_json 2 0 --bogus storm "${bj[@]}" --bogus
check_json 2 0 --step storm "${bj[@]}" --step x
check_json 2 0 -P storm "${bj[@]}" -P 0
check_json 2 0 --method storm "${bj[@]}" --method sideways
check_json 2 0 --formula storm "${bj[@]}" --formula 0
check_json 1 143 --step storm "${bj[@]}" --step 7
check_json 1 140 --peak storm "${bj[@]}" --peak 1
check_json 1 141 --duration storm "${bj[@]}" --duration -5
check_json 2 0 -P table "${bj[@]}" -P 1,x
check_json 2 0 --unit table "${bj[@]}" --unit kg
check_json 2 710 --unit fit x.csv --unit kg
check_json 2 0 --swmm detail x.txt --storm 5
check_json 2 165 --swmm-slope detail x.txt --swmm a.inp --swmm-slope 0
check_json 2 132 --swmm-flow-length detail x.txt --swmm a.inp --swmm-flow-length 1e9
exit $((failures > 0))
