"""The data port of a running plandora-servidor under N concurrent clients for S seconds:
either every request signs in anew (HTTP Basic: an Argon2id check each time, the cost of a
first request), or every request lists the templates with a session token. Prints
requests per second, latency percentiles and errors.
Usage: servidor_sessoes.py URL_DADOS EMAIL SENHA entrar|sessao [clientes] [segundos]"""

import base64
import hashlib
import json
import sys
import urllib.parse

from carga import carregar, percentil

url, email, senha, modo = sys.argv[1:5]
clientes = int(sys.argv[5]) if len(sys.argv) > 5 else 8
segundos = float(sys.argv[6]) if len(sys.argv) > 6 else 10
alvo = urllib.parse.urlsplit(url)
caminho = "/TServerMethodDM.RESTDWPoolerDB1/consulta"
corpo = json.dumps({"sql": "select * from template"}).encode()
basic = "Basic " + base64.b64encode(f"{email}:{hashlib.md5(senha.encode()).hexdigest()}".encode()).decode()


def pedir(conexao, autorizacao):
    conexao.request("POST", caminho, body=corpo, headers={
        "Content-Type": "application/json; charset=utf-8", "Authorization": autorizacao})
    r = conexao.getresponse()
    r.read()
    return r.status == 200


def preparar(conexao):
    """The authorization every request of this client carries."""
    if modo != "sessao":
        return basic
    conexao.request("POST", caminho, body=corpo, headers={"Authorization": basic})
    r = conexao.getresponse()
    r.read()
    return f"Bearer {r.getheader('X-Plandora-Sessao')}"


latencias, erros, decorrido = carregar(alvo.hostname, alvo.port, clientes, segundos, pedir, preparar)
print(f"{modo:7} {clientes:3} clientes: {len(latencias) / decorrido:8.1f} pedidos/s;"
      f" p50 {percentil(latencias, 0.5):7.1f} ms; p99 {percentil(latencias, 0.99):7.1f} ms; erros {erros}", flush=True)
