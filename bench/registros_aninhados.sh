#!/usr/bin/env bash
# Times `plandora-lote grade --registro` on a large file of electronic invoices (an
# enviNFe of NF-e 4.00, made by bench/gerar_notas.py; 500 MiB unless told), one row per
# item with the invoice number, the issuer's CNPJ and the customer's name carried, side by
# side with Python's xml.etree.ElementTree.iterparse doing the same flattening, and prints
# wall time, peak memory and the ratio. First checks on a small file that both give the
# same rows.
#   bench/registros_aninhados.sh [MIB]     (default 500)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
mib="${1:-500}"
. "$raiz/bench/comum.sh"
instalar_pacotes time python3

lote="$(construir plandora-lote)/src/lote/plandora-lote"
mkdir -p "$raiz/bench/dados"
xml="$raiz/bench/dados/notas_${mib}mib.xml"
[ -s "$xml" ] || python3 "$raiz/bench/gerar_notas.py" lote "$xml" --mb "$mib"
pequeno="$raiz/bench/dados/notas_2mib.xml"
[ -s "$pequeno" ] || python3 "$raiz/bench/gerar_notas.py" lote "$pequeno" --mb 2

registro=enviNFe/NFe/infNFe/det
levar=enviNFe/NFe/infNFe/ide/nNF,enviNFe/NFe/infNFe/emit/CNPJ,enviNFe/NFe/infNFe/dest/xNome

# The same flattening in Python: paths by local name, a record's inside as columns in the
# order first seen, attributes as @name, a repeated child numbered where it repeats, and
# the carried texts on every record after them until the element they share with the
# record's path ends. The rows are kept, as the grid keeps them, and written at the end.
python=$(mktemp --suffix=.py)
trap 'rm -f "$python"' EXIT
cat > "$python" <<'EOF'
import json, os, sys
import xml.etree.ElementTree as ET

arquivo, registro, levar = sys.argv[1], sys.argv[2].split("/"), [c.split("/") for c in sys.argv[3].split(",")]
escopos = [len(os.path.commonprefix([l, registro])) for l in levar]
local = lambda tag: tag.rsplit("}", 1)[-1]
colunas, chaves, linhas = {}, [], []

def coluna(chave):
    if chave not in colunas:
        colunas[chave] = len(chaves)
        chaves.append(chave)
    return colunas[chave]

def achatar(elemento, prefixo, linha):
    vazio = True
    for nome, valor in elemento.attrib.items():
        linha[coluna(prefixo + ("/" if prefixo else "") + "@" + local(nome))] = valor
        vazio = False
    if elemento.text and elemento.text.strip(" \t\r\n"):
        linha[coluna(prefixo)] = elemento.text
        vazio = False
    vistos = {}
    for filho in elemento:
        nome = local(filho.tag)
        vistos[nome] = vistos.get(nome, 0) + 1
        achatar(filho, prefixo + ("/" if prefixo else "") + nome + "\x1f%d\x1e" % vistos[nome], linha)
        vazio = False
    if vazio:
        coluna(prefixo)

caminho, levados = [], [None] * len(levar)
for evento, elemento in ET.iterparse(arquivo, events=("start", "end")):
    if evento == "start":
        caminho.append(local(elemento.tag))
        continue
    for i, l in enumerate(levar):
        if caminho == l:
            levados[i] = elemento.text or ""
    if caminho == registro:
        linha = {}
        achatar(elemento, "", linha)
        linhas.append((list(levados), linha))
        elemento.clear()
    elif len(caminho) < len(registro):
        elemento.clear()
    for i, escopo in enumerate(escopos):
        if len(caminho) == escopo and caminho == registro[:escopo]:
            levados[i] = None
    caminho.pop()

repetidos = set()
for chave in chaves:
    for i, c in enumerate(chave):
        if c == "\x1f" and not chave.startswith("1\x1e", i + 1):
            repetidos.add(chave[:i])

def nome(chave):
    if not chave:
        return registro[-1]
    saida, i = [], 0
    while i < len(chave):
        if chave[i] != "\x1f":
            saida.append(chave[i])
            i += 1
            continue
        fim = chave.index("\x1e", i)
        if chave[i + 1:fim] != "1" or chave[:i] in repetidos:
            saida.append("[" + chave[i + 1:fim] + "]")
        i = fim + 1
    return "".join(saida)

w = sys.stdout.write
despejar = lambda celulas: w(json.dumps(celulas, ensure_ascii=False, separators=(",", ":")) + "\n")
despejar(["/".join(l) for l in levar] + [nome(c) for c in chaves])
for valores, linha in linhas:
    celulas = [v or "" for v in valores] + [""] * len(chaves)
    for c, v in linha.items():
        celulas[len(levar) + c] = v
    despejar(celulas)
EOF

if cmp -s <("$lote" grade "$pequeno" --registro "$registro" --levar "$levar") \
          <(python3 "$python" "$pequeno" "$registro" "$levar"); then
  echo "plandora-lote and python give the same rows"
else
  echo "WARNING: plandora-lote and python give different rows" >&2
fi

tamanho=$(stat -c %s "$xml")
linhas=$("$lote" grade "$xml" --registro "$registro" --levar "$levar" | wc -l)
printf 'file: %s (%.1f MiB, %d rows); best of 3 runs\n' "$xml" "$(awk -v b="$tamanho" 'BEGIN{print b/1048576}')" \
  "$((linhas - 1))"
nosso=$(medir plandora-lote "$lote" grade "$xml" --registro "$registro" --levar "$levar")
py=$(medir python-iterparse /usr/bin/python3 "$python" "$xml" "$registro" "$levar")
awk -v n="$nosso" -v p="$py" -v t="$tamanho" 'BEGIN {
  split(n, a, " "); split(p, c, " ");
  printf "python / plandora-lote: %.1fx faster, %.2fx the memory\n", c[1] / a[1], c[2] / a[2];
  printf "plandora-lote peak memory: %.2fx the file size\n", a[2] * 1024 / t;
}'
