#!/usr/bin/env bash
# The data port with accounts: requests that sign in anew each time (the first request of a
# client: an Argon2id check) and template lists carried by a session token, from 8 and 32
# concurrent clients for 10 s each, on SQLite and on a throw-away PostgreSQL cluster.
# Usage: bench/sessoes.sh [segundos]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
. "$raiz/bench/comum.sh"
segundos="${1:-10}"
build=$(construir plandora-servidor)
echo "Núcleos: $(nproc)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" /usr/bin/python3 - "$raiz" "$segundos" <<'PY'
import os, subprocess, sys
raiz, segundos = sys.argv[1:3]
sys.path.insert(0, os.path.join(raiz, "tests", "servidor"))
from apoio import CONTA_PADRAO, Servidor, em_cada_banco, pedir_dados

def medir(nome, banco):
    s = Servidor(banco=banco)
    try:
        s.conta_padrao()
        for i in range(20):   # a table of a team
            pedir_dados(s, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
                {"tipo": "inserir", "valores": {"NOME": f"template {i}", "FORMATO_SAIDA": "TEXT",
                                                "CONFIGURACOES": "5,2\r\n0,0,Nome Campo Original\r\n" * 20}}]})
        print(f"== {nome}", flush=True)
        for modo in ("entrar", "sessao"):
            for clientes in ("8", "32"):
                subprocess.run([sys.executable, os.path.join(raiz, "bench", "servidor_sessoes.py"), s.url_dados,
                                *CONTA_PADRAO, modo, clientes, segundos], check=True)
    finally:
        s.parar()

em_cada_banco(medir)
PY
