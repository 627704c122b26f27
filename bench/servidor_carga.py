"""Drives bench/servidor.sh: starts the servers (one on SQLite, one on PostgreSQL, two on
PostgreSQL behind HAProxy), prepares an account, a session and a template, and runs wrk
with the scripts beside this file for each number of clients and each connection mode.
Usage: servidor_carga.py RAIZ SEGUNDOS [RAPIDO]"""

import json
import os
import subprocess
import sys
import urllib.request

raiz, segundos = sys.argv[1], sys.argv[2]
rapido = len(sys.argv) > 3 and sys.argv[3] == "1"
sys.path.insert(0, os.path.join(raiz, "tests", "servidor"))
from apoio import CONTA_PADRAO, ClusterPostgres, Servidor, autorizacao, credenciais, pedir_dados  # noqa: E402
from balanceador import Balanceador  # noqa: E402

AQUI = os.path.dirname(os.path.abspath(__file__))
CLIENTES = [32] if rapido else [8, 32, 256]
DURACAO = "3" if rapido else segundos
LAYOUT = ("5,2\r\n0,0,Nome Campo Original\r\n1,0,Nome Campo Desejado\r\n2,0,Entrada\r\n3,0,Formatação\r\n"
          "4,0,Saída\r\n0,1,id\r\n1,1,id\r\n2,1,1\r\n0,2,nome\r\n1,2,nome\r\n2,2,1\r\n")


def pico_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                total += next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        except (OSError, StopIteration):
            pass
    return total


def preparar(url_dados, url_eventos, prefixo):
    """A session token, a template id and a stored file base.csv."""
    corpo = {"tabela": "template", "chave": "ID", "alteracoes": [
        {"tipo": "inserir", "valores": {"NOME": f"{prefixo} {i}", "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "TEXT",
                                        "SEPARADOR": "0", "DELIMITADOR": "0", "INSERIR_CAMPOS": "N",
                                        "CONFIGURACOES": LAYOUT}} for i in range(20)]}
    pedido = urllib.request.Request(f"{url_dados}/TServerMethodDM.RESTDWPoolerDB1/aplicar",
                                    data=json.dumps(corpo).encode(), method="POST", headers={
                                        "Content-Type": "application/json",
                                        "Authorization": autorizacao(credenciais(*CONTA_PADRAO))})
    with urllib.request.urlopen(pedido, timeout=60) as r:
        token = {k.lower(): v for k, v in r.headers.items()}["x-plandora-sessao"]
        template = str(json.loads(r.read())["ids"][0])
    # The file every download of the mix fetches.
    envio = urllib.request.Request(f"{url_eventos}/eventos/SendReplicationFile?Arquivo=base.csv&IdTemplate={template}",
                                   data=b"id,nome\r\n1,um\r\n", method="POST", headers={
                                       "Content-Type": "application/octet-stream", "Authorization": f"Bearer {token}"})
    with urllib.request.urlopen(envio, timeout=60) as r:
        r.read()
    return token, template


def wrk(url, script, clientes, ambiente):
    r = subprocess.run(["wrk", "-t", "2", "-c", str(clientes), "-d", f"{DURACAO}s", "--timeout", "10s",
                        "-s", os.path.join(AQUI, script), url],
                       capture_output=True, text=True, env=dict(os.environ, **ambiente), timeout=int(DURACAO) + 60)
    linha = next((l for l in r.stdout.splitlines() if l.startswith("RESULTADO")), None)
    if linha is None:
        return f"wrk falhou: {r.stderr.strip() or r.stdout.strip()}"
    por_segundo, p50, p99, erros = linha.split()[1:]
    return f"{float(por_segundo):9.1f} pedidos/s; p50 {float(p50):7.1f} ms; p99 {float(p99):8.1f} ms; erros {erros}"


def medir(nome, url_dados, url_eventos, pids):
    token, template = preparar(url_dados, url_eventos, nome)
    print(f"== {nome}", flush=True)
    cenarios = [("lista", f"{url_dados}/TServerMethodDM.RESTDWPoolerDB1/consulta", "servidor_lista.lua"),
                ("envio+baixa", url_eventos, "servidor_mistura.lua")]
    so = os.environ.get("PLANDORA_CENARIO")
    for cenario, url, script in [c for c in cenarios if so in (None, c[0])]:
        for clientes in CLIENTES:
            for modo in ("mantida", "nova"):
                if cenario != "lista" and modo == "nova":
                    continue
                ambiente = {"PLANDORA_TOKEN": token, "PLANDORA_TEMPLATE": template,
                            "PLANDORA_NOVA_CONEXAO": "1" if modo == "nova" else "0"}
                resultado = wrk(url, script, clientes, ambiente)
                print(f"{cenario:11} {clientes:3} clientes, conexão {modo:7}: {resultado};"
                      f" pico {pico_kib(pids) // 1024} MiB", flush=True)


def um_servidor(nome, banco):
    # The benchmark's clients all come from one address: no cap per address.
    s = Servidor(banco=banco, opcoes=["--conexoes-por-endereco", "0"])
    try:
        s.conta_padrao()
        medir(nome, s.url_dados, s.url_eventos, [s.processo.pid])
    finally:
        s.parar()


um_servidor("SQLite, 1 servidor", None)
pg = ClusterPostgres()
try:
    um_servidor("PostgreSQL, 1 servidor", pg.url)
    # Behind the proxy every client comes from its address.
    equipe = Balanceador(pg.url, opcoes=["--conexoes-por-endereco", "0"])
    try:
        # The account made above is in the shared database already.
        medir("PostgreSQL, 2 servidores atrás do HAProxy", equipe.url("dados"), equipe.url("eventos"),
              [p.pid for p in equipe.servidores])
    finally:
        equipe.parar()
finally:
    pg.parar()
