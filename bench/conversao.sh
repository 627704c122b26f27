#!/usr/bin/env bash
# The reference job (constant first field, upper-cased name, re-formatted birth date,
# three fields dropped, two renamed, every value in apostrophes) on the 1,000,000-record
# file, as (a) text with a header and (b) SQL INSERT statements: `plandora-lote converter`
# with bench/layout_referencia.txt side by side with the Python csv job and Miller. Checks
# that the outputs agree, prints times, peak memory and ratios (also to one bare pass that
# splits the file and writes its fields back, bench/passagem_nua.cpp), then times the
# window doing the text job.
#   bench/conversao.sh [RECORDS]     (default 1000000)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
compartilhado="${PLANDORA_COMPARTILHADO:-$raiz/../shared/bench}" # the shared reference data and peer jobs
registros="${1:-1000000}"
. "$raiz/bench/comum.sh"
instalar_pacotes miller time python3

csv=$(csv_referencia "$registros")
construcao=$(construir plandora-lote bench_passagem_nua bench_processamento)
lote="$construcao/src/lote/plandora-lote"
layout="$raiz/bench/layout_referencia.txt"
tamanho=$(stat -c %s "$csv")
saida="$raiz/bench/dados/saida_conversao"
mkdir -p "$saida"

printf 'file: %s (%d records, %.1f MiB); best of 3 runs\n' "$csv" "$registros" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')"
for modo in text sql; do
  if [ "$modo" = text ]; then opcoes=(--saida TEXT --incluir-campos); else opcoes=(--saida SQL --tabela clientes); fi
  echo "--- ($modo)"
  nua=$(medir passagem-nua "$construcao/bench/bench_passagem_nua" "$csv" "$saida/nua.csv")
  nosso=$(medir plandora-lote "$lote" --locale pt_BR converter "$csv" --layout "$layout" --delimitador "'" "${opcoes[@]}" -o "$saida/nosso.$modo")
  py=$(medir python python3 "$compartilhado/job_py.py" "$modo" "$csv" "$saida/py.$modo")
  mlr=$(medir miller mlr -S --icsv --onidx put -q -s mode="$modo" -f "$compartilhado/job.mlr" "$csv")
  # Ours is in Windows-1252 with CR LF and upper-cases a-z only; the rest must agree.
  python3 - "$saida/nosso.$modo" "$saida/py.$modo" <<'PY'
import sys
nosso = open(sys.argv[1], encoding="cp1252", newline="").read().split("\r\n")
py = open(sys.argv[2], encoding="utf-8").read().split("\n")
dif = sum(1 for a, b in zip(nosso, py) if a.upper() != b.upper())
print("outputs: %d lines, %d differ beyond letter case%s" % (len(py) - 1, dif + abs(len(nosso) - len(py)),
      "" if dif == 0 and len(nosso) == len(py) else "  <-- CHECK"), file=sys.stderr)
PY
  awk -v n="$nosso" -v m="$mlr" -v p="$py" -v t="$tamanho" 'BEGIN {
    split(n, a, " "); split(m, b, " "); split(p, c, " ");
    printf "python / plandora-lote: %.1fx   miller / plandora-lote: %.1fx   plandora-lote peak memory: %.2fx the file\n",
      c[1] / a[1], b[1] / a[1], a[2] * 1024 / t;
  }'
  awk -v n="$nosso" -v u="$nua" 'BEGIN { split(n, a, " "); split(u, b, " ");
    printf "plandora-lote / bare pass: %.1fx\n", a[1] / b[1]; }'
done
echo "--- window (text job)"
LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 QT_QPA_PLATFORM=offscreen "$construcao/bench/bench_processamento" "$csv" "$layout" TEXT
