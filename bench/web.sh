#!/usr/bin/env bash
# The web page's endpoints on a large file (the reference customer CSV, about 100 MB by
# default, stored as an SQL template): sign in, send the file as the page's script does,
# fetch the result, against plandora-lote enviar + baixar on the same server; total times,
# the server's peak memory, and whether the two results are the same bytes.
# Usage: bench/web.sh [records]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/bench/comum.sh"
registros="${1:-890000}"
build=$(construir plandora-servidor plandora-lote)
csv=$(csv_referencia "$registros")
echo "Núcleos: $(nproc); arquivo: $csv ($(stat -c %s "$csv") bytes)"

PLANDORA_SERVIDOR="$build/src/servidor/plandora-servidor" LOTE="$build/src/lote/plandora-lote" \
/usr/bin/python3 - "$raiz" "$csv" <<'PY'
import http.client, json, os, re, subprocess, sys, tempfile, time
raiz, csv = sys.argv[1:3]
sys.path[:0] = [os.path.join(raiz, "tests", "servidor"), os.path.join(raiz, "bench")]
from apoio import CONTA_PADRAO, Servidor
from referencia import template_referencia

s = Servidor(opcoes=["--limite-upload", str(1024 * 1024 * 1024)])


def pico_servidor():
    with open(f"/proc/{s.processo.pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmHWM")) / 1024


def pedir(metodo, caminho, corpo=None, cabecalhos=None, destino=None):
    conexao = http.client.HTTPConnection("127.0.0.1", s.porta_web, timeout=600, blocksize=1 << 20)
    try:
        conexao.request(metodo, caminho, body=corpo, headers=cabecalhos or {})
        r = conexao.getresponse()
        if destino is None:
            return r.status, r.getheaders(), r.read()
        while parte := r.read(1 << 20):
            destino.write(parte)
        return r.status, r.getheaders(), b""
    finally:
        conexao.close()


try:
    s.conta_padrao()
    id_template = template_referencia(s)
    env = dict(os.environ, PLANDORA_DADOS_URL=s.url_dados, PLANDORA_EVENTOS_URL=s.url_eventos, PLANDORA_TIMEOUT="600",
               PLANDORA_EMAIL=CONTA_PADRAO[0], PLANDORA_SENHA=CONTA_PADRAO[1])
    lote = os.environ["LOTE"]
    with tempfile.TemporaryDirectory() as pasta:
        inicio = inicio_web = time.monotonic()
        status, cabecalhos, corpo = pedir("POST", "/api/entrar", json.dumps(
            {"email": CONTA_PADRAO[0], "senha": CONTA_PADRAO[1]}).encode(), {"Content-Type": "application/json"})
        assert status == 200, corpo
        cookie = re.match(r"plandora_sessao=[0-9a-f]+", dict(cabecalhos)["Set-Cookie"]).group(0)
        csrf = json.loads(corpo)["csrf"]
        marcas = [time.monotonic()]
        with open(csv, "rb") as arquivo:
            status, _, corpo = pedir("POST", f"/api/enviar?template={id_template}&nome=clientes.csv", arquivo, {
                "Cookie": cookie, "X-CSRF-Token": csrf, "Content-Type": "application/octet-stream",
                "Content-Length": str(os.path.getsize(csv))})
        assert status == 200, corpo
        marcas.append(time.monotonic())
        with open(os.path.join(pasta, "web.sql"), "wb") as destino:
            status, _, corpo = pedir("GET", "/api/baixar?nome=retorno.csv", cabecalhos={"Cookie": cookie},
                                     destino=destino)
        assert status == 200, corpo
        tempo_web = time.monotonic() - inicio
        marcas.append(time.monotonic())
        pico_web = pico_servidor()

        inicio = time.monotonic()
        subprocess.run([lote, "enviar", csv, "--template", "referencia"], env=env, check=True, capture_output=True)
        meio = time.monotonic()
        subprocess.run([lote, "baixar", "-o", os.path.join(pasta, "lote.sql")], env=env, check=True,
                       capture_output=True)
        tempo_lote = time.monotonic() - inicio
        iguais = open(os.path.join(pasta, "web.sql"), "rb").read() == open(os.path.join(pasta, "lote.sql"), "rb").read()
    print(f"página web (entrar + enviar + baixar): {tempo_web:8.2f} s; pico do servidor {pico_web:8.1f} MiB"
          f" (entrar {marcas[0] - inicio_web:.2f} s, enviar {marcas[1] - marcas[0]:.2f} s,"
          f" baixar {marcas[2] - marcas[1]:.2f} s)")
    print(f"plandora-lote enviar + baixar:         {tempo_lote:8.2f} s; razão {tempo_web / tempo_lote:.2f}x"
          f" (enviar {meio - inicio:.2f} s, baixar {tempo_lote - (meio - inicio):.2f} s)")
    print(f"pico do servidor ao fim: {pico_servidor():8.1f} MiB")
    print("resultados iguais" if iguais else "RESULTADOS DIFERENTES  <-- CHECK")
finally:
    s.parar()
PY
