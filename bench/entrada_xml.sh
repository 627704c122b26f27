#!/usr/bin/env bash
# Times `plandora-lote grade` on an XML file of 1,000,000 records (the reference customer
# file, one <cliente> element per record), side by side with xmlstarlet and Python's
# ElementTree doing the same flattening (one line per child of the root, its children's
# texts in order), and prints wall time, peak memory and the ratios. Also checks that the
# grid is the one the same records give as CSV.
#   bench/entrada_xml.sh [RECORDS]     (default 1000000)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
registros="${1:-1000000}"
. "$raiz/bench/comum.sh"
instalar_pacotes xmlstarlet time python3

csv=$(csv_referencia "$registros")
xml=$(xml_referencia "$registros")
lote="$(construir plandora-lote)/src/lote/plandora-lote"
tamanho=$(stat -c %s "$xml")

if cmp -s <("$lote" grade "$xml" 2>/dev/null) <("$lote" grade "$csv"); then
  echo "grid of the XML file = grid of the CSV file"
else
  echo "WARNING: the XML file's grid differs from the CSV file's" >&2
fi

printf 'file: %s (%d records, %.1f MiB); best of 3 runs\n' "$xml" "$registros" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')"
nosso=$(medir plandora-lote "$lote" grade "$xml")
xs=$(medir xmlstarlet xmlstarlet sel -T -t -m '/*/*' -m '*' -v '.' -o '|' -b -n "$xml")
py=$(medir python /usr/bin/python3 -c '
import json, sys
import xml.etree.ElementTree as ET
w = sys.stdout.write
eventos = ET.iterparse(sys.argv[1], events=("start", "end"))
_, raiz = next(eventos)
nivel = 1
for evento, elemento in eventos:
    if evento == "start":
        nivel += 1
        continue
    nivel -= 1
    if nivel == 1:
        w(json.dumps([c.text or "" for c in elemento], ensure_ascii=False) + "\n")
        raiz.clear()
' "$xml")

awk -v n="$nosso" -v x="$xs" -v p="$py" -v t="$tamanho" 'BEGIN {
  split(n, a, " "); split(x, b, " "); split(p, c, " ");
  printf "xmlstarlet / plandora-lote: %.1fx   python / plandora-lote: %.1fx\n", b[1] / a[1], c[1] / a[1];
  printf "plandora-lote peak memory: %.2fx the file size\n", a[2] * 1024 / t;
}'
