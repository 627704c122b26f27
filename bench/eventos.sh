#!/usr/bin/env bash
# The event server on the reference customer file (SQL job of bench/conversao.sh, stored as
# a template): plandora-lote enviar then baixar, total time and the server's peak memory,
# side by side with plandora-lote converter --template run locally on the same file.
# Usage: bench/eventos.sh [records]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/bench/comum.sh"
registros="${1:-1000000}"
build=$(construir plandora-servidor plandora-lote)
csv=$(csv_referencia "$registros")
echo "Núcleos: $(nproc); arquivo: $csv ($(stat -c %s "$csv") bytes)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" LOTE="$build/src/lote/plandora-lote" \
/usr/bin/python3 - "$raiz" "$csv" <<'PY'
import os, subprocess, sys, tempfile, time
raiz, csv = sys.argv[1:3]
sys.path[:0] = [os.path.join(raiz, "tests", "servidor"), os.path.join(raiz, "bench")]
from apoio import CONTA_PADRAO, Servidor
from referencia import template_referencia

s = Servidor(opcoes=["--limite-upload", str(1024 * 1024 * 1024)])
try:
    template_referencia(s)
    env = dict(os.environ, PLANDORA_DADOS_URL=s.url_dados, PLANDORA_EVENTOS_URL=s.url_eventos, PLANDORA_TIMEOUT="600",
               PLANDORA_EMAIL=CONTA_PADRAO[0], PLANDORA_SENHA=CONTA_PADRAO[1])
    lote = os.environ["LOTE"]
    with tempfile.TemporaryDirectory() as pasta:
        def cliente(*args):
            r = subprocess.run(["/usr/bin/time", "-f", "%M", lote, *args], env=env, check=True, capture_output=True)
            return int(r.stderr.decode().strip().splitlines()[-1])
        inicio = time.monotonic()
        pico_enviar = cliente("enviar", csv, "--template", "referencia")
        pico_baixar = cliente("baixar", "-o", os.path.join(pasta, "retorno.csv"))
        total = time.monotonic() - inicio
        with open(f"/proc/{s.processo.pid}/status") as f:
            pico = next(int(l.split()[1]) for l in f if l.startswith("VmHWM"))
        inicio = time.monotonic()
        local = subprocess.run(["/usr/bin/time", "-f", "%M", lote, "converter", csv, "--template", "referencia",
                                "-o", os.path.join(pasta, "local.sql")], env=env, check=True, capture_output=True)
        tempo_local = time.monotonic() - inicio
        pico_local = int(local.stderr.decode().strip().splitlines()[-1])
        iguais = open(os.path.join(pasta, "retorno.csv"), "rb").read() == open(os.path.join(pasta, "local.sql"), "rb").read()
    tamanho = os.path.getsize(csv)
    print(f"servidor (enviar + baixar): {total:8.2f} s, pico do servidor {pico / 1024:8.1f} MiB "
          f"({pico * 1024 / tamanho:.1f}x o arquivo)")
    print(f"clientes: enviar pico {pico_enviar / 1024:8.1f} MiB, baixar pico {pico_baixar / 1024:8.1f} MiB")
    print(f"converter --template local: {tempo_local:8.2f} s, pico {pico_local / 1024:8.1f} MiB")
    print("resultados iguais" if iguais else "RESULTADOS DIFERENTES  <-- CHECK")
finally:
    s.parar()
PY
