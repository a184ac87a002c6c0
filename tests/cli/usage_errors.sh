#!/usr/bin/env bash
# A usage error exits 2 in every command and names the option; a refused value exits 1.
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
exit $((failures > 0))
