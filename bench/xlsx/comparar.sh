#!/usr/bin/env bash
# .xlsx side by side, one run each (they are long): reading a 1,000,000-row x 8-column
# workbook written by libxlsxwriter into the grid (this program, openpyxl read-only,
# LibreOffice headless converting it to CSV), then writing the reference job's output on
# the 1,000,000-record file as .xlsx (plandora-lote converter, openpyxl write-only doing
# the same job, LibreOffice headless converting the job's CSV output). Prints wall time,
# processor time (user and system: steadier than wall time on a busy machine) and peak
# memory, and the ratios of both times.
#   bench/xlsx/comparar.sh [ROWS] [ler|gravar]   (default 1000000, both sides;
#       PLANDORA_COMPARTILHADO: the folder of the shared gen_csv.py, default ../shared/bench)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
compartilhado="${PLANDORA_COMPARTILHADO:-$raiz/../shared/bench}" # the shared reference data
linhas="${1:-1000000}"
lado="${2:-ambos}"
. "$raiz/bench/comum.sh"
instalar_pacotes time python3 python3-openpyxl libreoffice-calc-nogui
py=/usr/bin/python3
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT

construcao=$(construir bench_xlsx_gerar bench_xlsx_ler plandora-lote)
pasta="$raiz/bench/dados/planilha_$linhas.xlsx"
[ -s "$pasta" ] || "$construcao/bench/xlsx/bench_xlsx_gerar" "$linhas" "$pasta"
xml=$(unzip -l "$pasta" xl/worksheets/sheet1.xml | awk 'NR==4{print $1}')

# uma NAME COMMAND...: one run; "seconds peak_KiB cpu_seconds" on standard output, a line on standard error.
uma() {
  local nome="$1"; shift
  local tempo; tempo=$(mktemp)
  /usr/bin/time -o "$tempo" -f '%e %M %U %S' "$@" > /dev/null 2>&1 || { echo "$nome falhou" >&2; tail -n 3 "$tempo" >&2; }
  local r; r=$(tail -n 1 "$tempo" | awk '{printf "%s %s %.2f", $1, $2, $3 + $4}'); rm -f "$tempo"
  awk -v n="$nome" -v r="$r" 'BEGIN{split(r,x," "); printf "%-26s %8.2f s %8.2f s cpu %10.1f MiB\n", n, x[1], x[3], x[2]/1024}' >&2
  echo "$r"
}
razoes() { # ours others...: wall time ratios, then processor time ratios
  local a="$1"; shift
  for o in "$@"; do awk -v a="$a" -v o="$o" 'BEGIN{split(a,x," ");split(o,y," ");printf "  %.1fx", y[1]/x[1]}'; done
  printf '   (cpu:'
  for o in "$@"; do awk -v a="$a" -v o="$o" 'BEGIN{split(a,x," ");split(o,y," ");printf "  %.1fx", y[3]/x[3]}'; done; echo ')'
}

perfil="file://$trabalho/perfil-lo"
soffice --headless "-env:UserInstallation=$perfil" --terminate_after_init >/dev/null 2>&1 || true

if [ "$lado" != gravar ]; then
printf 'read: %s (%d rows x 8 columns, %.1f MiB; sheet XML %.1f MiB)\n' "$pasta" "$linhas" \
  "$(awk -v b="$(stat -c %s "$pasta")" 'BEGIN{print b/1048576}')" "$(awk -v b="$xml" 'BEGIN{print b/1048576}')"
"$construcao/bench/xlsx/bench_xlsx_ler" "$pasta" >&2
nosso=$(uma "plandora (into the grid)" "$construcao/bench/xlsx/bench_xlsx_ler" "$pasta")
opx=$(uma "openpyxl read-only" "$py" "$raiz/bench/xlsx/ler_openpyxl.py" "$pasta")
lo=$(uma "libreoffice (to csv)" soffice --headless "-env:UserInstallation=$perfil" --convert-to csv --outdir "$trabalho/lo" "$pasta")
printf 'openpyxl / plandora, libreoffice / plandora:'; razoes "$nosso" "$opx" "$lo"
awk -v n="$nosso" -v x="$xml" 'BEGIN{split(n,a," "); printf "plandora peak: %.2fx the sheet XML\n", a[2]*1024/x}'
fi
[ "$lado" != ler ] || exit 0

csv="$raiz/bench/dados/clientes_$linhas.csv"
[ -s "$csv" ] || "$py" "$compartilhado/gen_csv.py" "$linhas" "$csv"
echo "write: the reference job on $csv as .xlsx"
nosso=$(uma "plandora-lote converter" "$construcao/src/lote/plandora-lote" converter "$csv" --layout "$raiz/bench/layout_referencia.txt" --saida EXCEL -o "$trabalho/nosso.xlsx")
opx=$(uma "openpyxl write-only" "$py" "$raiz/bench/xlsx/gravar_openpyxl.py" "$csv" "$trabalho/openpyxl.xlsx")
"$py" - "$csv" "$trabalho/job.csv" <<'PY'
import csv, sys
with open(sys.argv[1], encoding='utf-8', newline='') as f, open(sys.argv[2], 'w', encoding='utf-8', newline='') as o:
    r = csv.reader(f); w = csv.writer(o); h = next(r); ix = {n: i for i, n in enumerate(h)}
    w.writerow(['pais', 'id', 'NOME', 'data_nasc', 'salario', 'uf'])
    for row in r:
        d = row[ix['nascimento']]
        w.writerow(['Brasil', row[ix['id']], row[ix['nome']].upper(), d[6:10] + '-' + d[3:5] + '-' + d[0:2], row[ix['salario']], row[ix['uf']]])
PY
lo=$(uma "libreoffice (job csv)" soffice --headless "-env:UserInstallation=$perfil" --convert-to xlsx --outdir "$trabalho/lo" "$trabalho/job.csv")
printf 'openpyxl / plandora, libreoffice / plandora:'; razoes "$nosso" "$opx" "$lo"
