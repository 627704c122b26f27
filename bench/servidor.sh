#!/usr/bin/env bash
# Sign-ins against plandora-servidor: 8 concurrent clients for 10 s, on SQLite and on a
# throw-away PostgreSQL cluster; first the Argon2id cost of one sign-in on its own.
# Usage: bench/servidor.sh [clientes] [segundos]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
. "$raiz/bench/comum.sh"
clientes="${1:-8}"; segundos="${2:-10}"
build=$(construir plandora-servidor bench_senhas)
"$build/bench/bench_senhas" 20
echo "Núcleos: $(nproc)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" /usr/bin/python3 - "$raiz" "$clientes" "$segundos" <<'PY'
import os, subprocess, sys
raiz, clientes, segundos = sys.argv[1:4]
sys.path.insert(0, os.path.join(raiz, "tests", "servidor"))
from apoio import ClusterPostgres, Servidor, gerar_md5

def medir(nome, banco=None):
    s = Servidor(banco=banco)
    try:
        s.chamar(f"bench@exemplo.com|{gerar_md5('segredo')}|CADASTRO")
        s.comando("ativar", "bench@exemplo.com")
        print(f"{nome}: ", end="", flush=True)
        subprocess.run([sys.executable, os.path.join(raiz, "bench", "servidor_consultas.py"), s.url,
                        "bench@exemplo.com", "segredo", clientes, segundos], check=True)
    finally:
        s.parar()

medir("SQLite")
pg = ClusterPostgres()
try:
    medir("PostgreSQL", pg.url)
finally:
    pg.parar()
PY
