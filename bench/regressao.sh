#!/usr/bin/env bash
# This program's own side of every benchmark in bench/, timed with two builds side by side
# to catch a slowdown: each job runs with the old and the new build in turn, three times
# each, and the best wall time of each is printed with its processor time (user + system,
# steadier on a busy machine), its peak memory and the ratios new / old. The peers the
# other scripts time are left out; the server benchmarks print their own figures, once per
# build (old first).
#   bench/regressao.sh OLD_BUILD NEW_BUILD [RECORDS]     (default 1000000)
# Both builds must already hold plandora-lote, plandora-servidor and the bench programs
# (bench_xls, bench_xlsx_ler, bench_janela, bench_processamento, bench_templates,
# bench_mascaras); PLANDORA_SERVIDORES=0 leaves the server benchmarks out.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
antiga="$(cd "$1" && pwd)"
nova="$(cd "$2" && pwd)"
registros="${3:-1000000}"
. "$raiz/bench/comum.sh"
instalar_pacotes time python3

csv=$(csv_referencia "$registros")
csv65=$(csv_referencia 65000)
sql=$(sql_referencia "$registros")
json=$(json_referencia "$registros" 100)
xml=$(xml_referencia "$registros")
xlsx="$raiz/bench/dados/planilha_$registros.xlsx"
[ -s "$xlsx" ] || "$nova/bench/xlsx/bench_xlsx_gerar" "$registros" "$xlsx"
layout="$raiz/bench/layout_referencia.txt"
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
export PLANDORA_DOCUMENTOS="$trabalho" QT_QPA_PLATFORM=offscreen

# uma BUILD COMMAND...: one run of COMMAND with {B} standing for BUILD; prints
# "wall cpu peak_KiB".
uma() {
  local build="$1"; shift
  /usr/bin/time -o "$trabalho/tempo" -f '%e %U %S %M' "${@//\{B\}/$build}" > "$trabalho/saida" 2>/dev/null \
    || echo "  (exit status $? with $build)" >&2
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' <(tail -n 1 "$trabalho/tempo")
}

# comparar NAME COMMAND...: three rounds of one old and one new run; one line of the table.
comparar() {
  local nome="$1"; shift
  local melhorA="" melhorN="" r
  for _ in 1 2 3; do
    r=$(uma "$antiga" "$@"); if [ -z "$melhorA" ] || awk -v a="${r%% *}" -v b="${melhorA%% *}" 'BEGIN{exit !(a<b)}'; then melhorA="$r"; fi
    r=$(uma "$nova" "$@"); if [ -z "$melhorN" ] || awk -v a="${r%% *}" -v b="${melhorN%% *}" 'BEGIN{exit !(a<b)}'; then melhorN="$r"; fi
  done
  awk -v n="$nome" -v a="$melhorA" -v b="$melhorN" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    printf "%-28s %7.2f s %6.2f s %7.0f MiB | %7.2f s %6.2f s %7.0f MiB | %5.2f %5.2f %5.2f\n",
      n, x[1], x[2], x[3] / 1024, y[1], y[2], y[3] / 1024,
      y[1] / (x[1] > 0 ? x[1] : 0.01), y[2] / (x[2] > 0 ? x[2] : 0.01), y[3] / x[3] }'
}

printf '%-28s %-30s | %-30s | %s\n' "job (best of 3)" "old: wall, cpu, peak" "new: wall, cpu, peak" "new/old: wall cpu peak"
lote=({B}/src/lote/plandora-lote)
comparar "grade CSV" "${lote[@]}" grade "$csv"
comparar "converter CSV -> TEXT" "${lote[@]}" --locale pt_BR converter "$csv" --layout "$layout" --delimitador "'" --saida TEXT \
  --incluir-campos -o "$trabalho/saida.txt"
comparar "converter CSV -> SQL" "${lote[@]}" --locale pt_BR converter "$csv" --layout "$layout" --delimitador "'" --saida SQL \
  --tabela clientes -o "$trabalho/saida.sql"
comparar "converter CSV -> .xlsx" "${lote[@]}" --locale pt_BR converter "$csv" --layout "$layout" --saida EXCEL -o "$trabalho/saida.xlsx"
# An existing .xls would get the sheets appended: each run starts without one.
comparar "converter CSV -> .xls" sh -c 'rm -f "$0" && exec "$@"' "$trabalho/saida.xls" "${lote[@]}" --locale pt_BR \
  converter "$csv" --layout "$layout" --saida EXCEL --dividir-planilhas -o "$trabalho/saida.xls"
comparar "grade SQL" "${lote[@]}" grade "$sql"
comparar "grade JSON" "${lote[@]}" grade "$json"
comparar "grade XML" "${lote[@]}" grade "$xml"
comparar "65,000 CSV -> .xls" {B}/bench/xls/bench_xls "$csv65" "$trabalho/saida.xls" --so-gravar
comparar "65,000 CSV -> .xls -> grid" {B}/bench/xls/bench_xls "$csv65" "$trabalho/saida.xls"
comparar ".xlsx -> grid" {B}/bench/xlsx/bench_xlsx_ler "$xlsx"
comparar "window: open and scroll" {B}/bench/bench_janela "$csv" 50
comparar "window: process TEXT" {B}/bench/bench_processamento "$csv" "$layout" TEXT
comparar "window: process SQL" {B}/bench/bench_processamento "$csv" "$layout" SQL
comparar "window: process EXCEL" {B}/bench/bench_processamento "$csv" "$layout" EXCEL

if [ "${PLANDORA_SERVIDORES:-1}" != 0 ]; then
  for build in "$antiga" "$nova"; do
    echo
    echo "== $build"
    "$build/bench/bench_mascaras" 1000000
    PLANDORA_SEM_CONSTRUIR=1 PLANDORA_BUILD="$build" "$raiz/bench/templates.sh" 2000 4
    PLANDORA_SEM_CONSTRUIR=1 PLANDORA_BUILD="$build" "$raiz/bench/eventos.sh" "$registros"
  done
fi
