#!/usr/bin/env bash
# The template table over the data protocol, on SQLite and on a throw-away PostgreSQL
# cluster: listing 10,000 stored templates, then opening one whose mapping text is 10 MB
# (the client fetches every row, reads the record and the mapping). Each step is its own
# client process, so its peak memory is its own.
# Usage: bench/templates.sh [templates] [megabytes]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
. "$raiz/bench/comum.sh"
quantos="${1:-10000}"; megas="${2:-10}"
build=$(construir plandora-servidor bench_templates)
echo "Núcleos: $(nproc)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" BENCH="$build/bench/bench_templates" \
/usr/bin/python3 - "$raiz" "$quantos" "$megas" <<'PY'
import os, subprocess, sys
raiz, quantos, megas = sys.argv[1:4]
sys.path.insert(0, os.path.join(raiz, "tests", "servidor"))
from apoio import CONTA_PADRAO, ClusterPostgres, Servidor

def medir(nome, banco=None):
    s = Servidor(banco=banco)
    s.conta_padrao()
    env = dict(os.environ, PLANDORA_DADOS_URL=s.url_dados, PLANDORA_EMAIL=CONTA_PADRAO[0], PLANDORA_SENHA=CONTA_PADRAO[1])
    rodar = lambda *a: subprocess.run([os.environ["BENCH"], *a], env=env, check=True)
    try:
        print(f"== {nome}", flush=True)
        rodar("semear", quantos)
        rodar("listar")
        rodar("semear-grande", megas)
        rodar("abrir", "grande")
    finally:
        s.parar()

medir("SQLite")
pg = ClusterPostgres()
try:
    medir("PostgreSQL", pg.url)
finally:
    pg.parar()
PY
