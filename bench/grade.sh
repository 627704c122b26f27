#!/usr/bin/env bash
# Times `plandora-lote grade` on the 1,000,000-record reference file, side by side with
# Miller and a Python csv + json loop doing the same job (CSV in, one JSON line per record
# out), and prints wall time, processor time, peak memory and the ratios.
#   bench/grade.sh [RECORDS]     (default 1000000)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
registros="${1:-1000000}"
. "$raiz/bench/comum.sh"
instalar_pacotes miller time python3

csv=$(csv_referencia "$registros")
lote="$(construir plandora-lote)/src/lote/plandora-lote"
tamanho=$(stat -c %s "$csv")

printf 'file: %s (%d records, %.1f MiB); best of 3 runs\n' "$csv" "$registros" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')"
nosso=$(medir plandora-lote "$lote" grade "$csv")
mlr=$(medir miller mlr --icsv --ojsonl cat "$csv")
py=$(medir python python3 -c '
import csv, json, sys
w = sys.stdout.write
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for linha in csv.reader(f):
        w(json.dumps(linha, ensure_ascii=False) + "\n")
' "$csv")

awk -v n="$nosso" -v m="$mlr" -v p="$py" -v t="$tamanho" 'BEGIN {
  split(n, a, " "); split(m, b, " "); split(p, c, " ");
  printf "miller / plandora-lote: %.1fx (cpu %.1fx)   python / plandora-lote: %.1fx (cpu %.1fx)\n",
    b[1] / a[1], b[3] / a[3], c[1] / a[1], c[3] / a[3];
  printf "plandora-lote peak memory: %.2fx the file size\n", a[2] * 1024 / t;
}'
