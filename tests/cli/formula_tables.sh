#!/usr/bin/env bash
# Formulas out as tables and back in: every database formula comes back as a duplicate of itself,
# the user's formulas come back as the very lines they were (CSV, xlsx, and an xlsx re-saved by
# LibreOffice), nothing is written without a yes, and a broken table is refused naming the file.
# Usage: formula_tables.sh CLI DATA_DIR WORK_DIR
set -u
cli=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
pipes=(--pipes "$work/none.ini")
fail() { echo "$*"; exit 1; }

# The user file whose formulas make the LibreOffice workbook in DATA_DIR.
printf '%s\r\n' '// 本院常用公式' '0|123' \
    '50001|湖北|黄石|4369|2417|0.79||7|0.7655' \
    '50002|湖北|黄石|8738|10.2||0.8|8.0|0.71' \
    '50007|福建|福州|4658|42.0|0.6|8.1|9|0.8' >"$work/user.txt"
grep -v -e '^//' -e '^0|' "$work/user.txt" >"$work/user-formulas.txt"

for ext in csv xlsx; do
    "$cli" formulas --export "$work/all.$ext" --user-formulas "$work/none.txt" "${pipes[@]}" \
        2>/dev/null || fail "export all.$ext failed"
    "$cli" user-formulas --import "$work/all.$ext" --dry-run --user-formulas "$work/none.txt" \
        "${pipes[@]}" >"$work/all-$ext.out" || fail "dry run of all.$ext failed"
    rows=$(grep -c '^第 ' "$work/all-$ext.out")
    same=$(grep -c '：不导入：与已有的数据库公式（编号 [0-9]*）相同$' "$work/all-$ext.out")
    [ "$rows" -gt 100 ] && [ "$rows" -eq "$same" ] ||
        fail "all.$ext: $same of $rows rows are the database's own: $(grep -v '数据库公式' "$work/all-$ext.out" | head -3)"
    [ -e "$work/none.txt" ] && fail "a dry run wrote the user file"

    "$cli" formulas --export "$work/user.$ext" --user --user-formulas "$work/user.txt" \
        "${pipes[@]}" 2>/dev/null || fail "export user.$ext failed"
    "$cli" user-formulas --import "$work/user.$ext" --yes --user-formulas "$work/new-$ext.txt" \
        "${pipes[@]}" >/dev/null 2>&1 || fail "import of user.$ext failed"
    # A file the program creates is in GBK, as the user formula file always was.
    iconv -f GB18030 -t UTF-8 "$work/new-$ext.txt" | cmp -s "$work/user-formulas.txt" - ||
        fail "user.$ext came back otherwise"
done

"$cli" user-formulas --import "$data/formulas_libreoffice.xlsx" --yes \
    --user-formulas "$work/new-lo.txt" "${pipes[@]}" >/dev/null 2>&1 || fail "LibreOffice import failed"
iconv -f GB18030 -t UTF-8 "$work/new-lo.txt" | cmp -s "$work/user-formulas.txt" - || fail "the LibreOffice workbook came back otherwise"

# No terminal and no --yes: nothing is written.
"$cli" user-formulas --import "$work/user.csv" --user-formulas "$work/asked.txt" "${pipes[@]}" \
    </dev/null >/dev/null 2>"$work/asked.err"
[ $? -eq 1 ] && [ ! -e "$work/asked.txt" ] && grep -q -- '--yes' "$work/asked.err" ||
    fail "an unanswered import wrote or said nothing"

printf 'province,city,a1,b,n\n北京,北京,1,1,1\n' >"$work/broken.csv"
"$cli" user-formulas --import "$work/broken.csv" --dry-run --user-formulas "$work/none.txt" \
    "${pipes[@]}" >/dev/null 2>"$work/broken.err"
[ $? -eq 1 ] && grep -q 'broken.csv 缺少「单位' "$work/broken.err" ||
    fail "a table without units: $(cat "$work/broken.err")"
echo ok
