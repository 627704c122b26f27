#!/usr/bin/env bash
# The run of a large delimited file straight from its text (plandora-lote converter with
# the reference layout, as SQL), read a window at a time by this build, against another
# build (one that read the file whole), on the same file: best wall time of three, processor
# time, peak memory, and whether both outputs are the same bytes. The file is the reference
# CSV's records repeated up to about MIB MiB.
#   bench/conversao_janelas.sh OLD_BUILD [MIB]     (default 1024)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
antiga="$(cd "$1" && pwd)"
mib="${2:-1024}"
. "$raiz/bench/comum.sh"
instalar_pacotes time python3
nova=$(construir plandora-lote)
base=$(csv_referencia 890000)
csv="$raiz/bench/dados/clientes_${mib}MiB.csv"
if [ ! -s "$csv" ]; then
  head -n 1 "$base" > "$csv"
  while [ "$(stat -c %s "$csv")" -lt $((mib << 20)) ]; do tail -n +2 "$base" >> "$csv"; done
fi
trabalho=$(mktemp -d "$raiz/bench/dados/janelas.XXXXXX")
trap 'rm -rf "$trabalho"' EXIT
echo "Núcleos: $(nproc); carga antes: $(cut -d' ' -f1-3 /proc/loadavg); arquivo: $csv ($(stat -c %s "$csv") bytes)"
printf '%-22s %10s %14s %14s\n' "" "tempo" "processador" "pico"
for lado in antiga nova; do
  build="${!lado}"
  medir "$lado" "$build/src/lote/plandora-lote" --locale pt_BR converter "$csv" --layout "$raiz/bench/layout_referencia.txt" \
    --delimitador "'" --saida SQL --tabela clientes -o "$trabalho/$lado.sql" > /dev/null
done
cmp -s "$trabalho/antiga.sql" "$trabalho/nova.sql" && echo "saídas iguais" || echo "SAÍDAS DIFERENTES  <-- CHECK"
