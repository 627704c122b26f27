"""Sign-ins ("CONSULTA") against a running plandora-servidor from N concurrent clients for
S seconds: requests per second, latency percentiles and errors.
Usage: servidor_consultas.py URL EMAIL SENHA [clientes] [segundos]"""

import hashlib
import statistics
import sys
import urllib.parse
from xml.sax.saxutils import escape

from carga import carregar, percentil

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


def pedir(conexao, _):
    conexao.request("POST", alvo.path, corpo, cabecalhos)
    r = conexao.getresponse()
    return r.status == 200 and b">OK</return>" in r.read()


latencias, erros, duracao = carregar(alvo.hostname, alvo.port, clientes, segundos, pedir)
print(f"{clientes} clientes, {duracao:.1f} s: {len(latencias)} entradas, "
      f"{len(latencias) / duracao:.1f} por segundo, latência mediana {statistics.median(latencias) * 1000:.0f} ms, "
      f"p99 {percentil(latencias, 0.99):.0f} ms, máxima {latencias[-1] * 1000:.0f} ms, erros {erros}")
