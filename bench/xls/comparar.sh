#!/usr/bin/env bash
# Times writing the 65,000-record reference file as an .xls workbook (every cell text),
# side by side: our library (CSV into the grid, then the workbook), xlwt, LibreOffice
# headless and Gnumeric's ssconvert; then reading it back with our reader. Prints wall
# time and peak memory (best of 3 runs) and the ratios.
#   bench/xls/comparar.sh [RECORDS]     (default 65000)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
compartilhado="$raiz/../shared/bench"
registros="${1:-65000}"
dados="$raiz/bench/dados"
mkdir -p "$dados"
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT

. "$raiz/bench/comum.sh"
instalar_pacotes time python3 python3-xlwt libreoffice-calc-nogui gnumeric
py=/usr/bin/python3

csv="$dados/clientes_$registros.csv"
[ -s "$csv" ] || "$py" "$compartilhado/gen_csv.py" "$registros" "$csv"
pasta=$(construir bench_xls)
bench="$pasta/bench/xls/bench_xls"
tamanho=$(stat -c %s "$csv")

printf 'file: %s (%d records, %.1f MiB); best of 3 runs\n' "$csv" "$registros" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')"
nosso=$(medir "plandora (csv->xls)" "$bench" "$csv" "$trabalho/nosso.xls" --so-gravar)
xlwt=$(medir "xlwt" "$py" "$compartilhado/csv2xls_xlwt.py" "$csv" "$trabalho/xlwt.xls")
perfil="file://$trabalho/perfil-lo"
soffice --headless "-env:UserInstallation=$perfil" --terminate_after_init >/dev/null 2>&1 || true # first start makes the profile
lo=$(medir "libreoffice" soffice --headless "-env:UserInstallation=$perfil" --convert-to xls --outdir "$trabalho/lo" "$csv")
gn=$(medir "ssconvert" ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$csv" "$trabalho/gnumeric.xls")

echo "-- our library, step by step (last run):"
"$bench" "$csv" "$trabalho/nosso.xls"
xls_tamanho=$(stat -c %s "$trabalho/nosso.xls")

awk -v n="$nosso" -v x="$xlwt" -v l="$lo" -v g="$gn" -v t="$xls_tamanho" 'BEGIN {
  split(n, a, " "); split(x, b, " "); split(l, c, " "); split(g, d, " ");
  printf "xlwt / plandora: %.1fx   libreoffice / plandora: %.1fx   ssconvert / plandora: %.1fx\n", b[1] / a[1], c[1] / a[1], d[1] / a[1];
  printf "plandora whole process (Qt and the loaded grid included): peak %.1f MiB, %.2fx the workbook (%.1f MiB); the writer alone: see above\n", a[2] / 1024, a[2] * 1024 / t, t / 1048576;
}'
