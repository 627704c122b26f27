"""Sign-ins ("CONSULTA") against a running plandora-servidor from N concurrent clients for
S seconds: requests per second, latency percentiles and errors.
Usage: servidor_consultas.py URL EMAIL SENHA [clientes] [segundos]"""

import hashlib
import http.client
import statistics
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import escape

url, email, senha = sys.argv[1:4]
clientes = int(sys.argv[4]) if len(sys.argv) > 4 else 8
segundos = float(sys.argv[5]) if len(sys.argv) > 5 else 10
md5 = lambda t: hashlib.md5(t.encode("ascii")).hexdigest()
alvo = urllib.parse.urlsplit(url)
corpo = (
    '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope'
    ' xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
    ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><SOAP-ENV:Body>'
    f'<ns1:getUser xmlns:ns1="{escape(url)}"><dadosEnviados xsi:type="xsd:string">'
    f'{md5(email)}|{md5(senha)}|CONSULTA</dadosEnviados></ns1:getUser></SOAP-ENV:Body>'
    '</SOAP-ENV:Envelope>').encode()
cabecalhos = {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": f'"{url}#getUser"'}

latencias, erros, trava = [], [0], threading.Lock()
inicio = time.monotonic()
fim = inicio + segundos


def cliente():
    conexao = http.client.HTTPConnection(alvo.hostname, alvo.port, timeout=30)
    minhas, meus_erros = [], 0
    while time.monotonic() < fim:
        t = time.monotonic()
        try:
            conexao.request("POST", alvo.path, corpo, cabecalhos)
            r = conexao.getresponse()
            texto = r.read()
            if r.status != 200 or b">OK</return>" not in texto:
                meus_erros += 1
        except (OSError, http.client.HTTPException):
            meus_erros += 1
            conexao.close()
        minhas.append(time.monotonic() - t)
    with trava:
        latencias.extend(minhas)
        erros[0] += meus_erros


threads = [threading.Thread(target=cliente) for _ in range(clientes)]
for t in threads:
    t.start()
for t in threads:
    t.join()
duracao = time.monotonic() - inicio
latencias.sort()
p = lambda q: latencias[min(len(latencias) - 1, int(q * len(latencias)))] * 1000
print(f"{clientes} clientes, {duracao:.1f} s: {len(latencias)} entradas, "
      f"{len(latencias) / duracao:.1f} por segundo, latência mediana {statistics.median(latencias) * 1000:.0f} ms, "
      f"p99 {p(0.99):.0f} ms, máxima {latencias[-1] * 1000:.0f} ms, erros {erros[0]}")
