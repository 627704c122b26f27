#!/usr/bin/env bash
# The window on the 1,000,000-record reference file: opening it ("Text" input, then scrolling
# the grid), and opening, processing (the reference job as TEXT, SQL and EXCEL output) and
# saving it. Prints each run's times and peak memory as a multiple of the file's size.
#   bench/janela.sh [RECORDS]     (default 1000000)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
registros="${1:-1000000}"
. "$raiz/bench/comum.sh"
instalar_pacotes time

csv=$(csv_referencia "$registros")
pasta=$(construir bench_janela bench_processamento)
layout="$raiz/bench/layout_referencia.txt"
tamanho=$(stat -c %s "$csv")
documentos=$(mktemp -d)
trap 'rm -rf "$documentos"' EXIT
export QT_QPA_PLATFORM=offscreen PLANDORA_DOCUMENTOS="$documentos"

printf 'file: %s (%d records, %.1f MiB)\n' "$csv" "$registros" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')"
vezes() { awk -v k="$1" -v t="$tamanho" 'BEGIN { printf "%.2fx the file", k * 1024 / t }'; }
# rodar NAME COMMAND...: runs COMMAND once, prints its last line and its peak memory.
rodar() {
  local nome="$1"; shift
  /usr/bin/time -f '%M' -o "$documentos/pico" "$@" > "$documentos/saida" 2>/dev/null
  printf '%s: %s\n  peak %s\n' "$nome" "$(tail -n 1 "$documentos/saida")" "$(vezes "$(tail -n 1 "$documentos/pico")")"
}
rodar "open and scroll" "$pasta/bench/bench_janela" "$csv" 50
for modo in TEXT SQL EXCEL; do
  rodar "$modo" "$pasta/bench/bench_processamento" "$csv" "$layout" "$modo"
done
