"""Two servers on one PostgreSQL database behind HAProxy, with the configuration in docs/:
a mixed load through the proxy while one server is killed; only the requests in flight
on it may fail, and retrying such a call (an idempotent one) succeeds on the other."""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

from apoio import (AQUI, CAMINHO, SERVIDOR, ClusterPostgres, autorizacao, credenciais, envelope, esperar_porta,
                   gerar_md5, ler_resposta, porta_livre)

CONFIGURACAO = os.path.join(AQUI, "..", "..", "docs", "haproxy.cfg")
INSTANCIAS = ["127.0.0.2", "127.0.0.3"]
EXEMPLOS = ["10.0.0.11", "10.0.0.12"]
PORTAS_PADRAO = {"usuario": 8137, "dados": 8135, "eventos": 8136}
LAYOUT = ("5,2\r\n0,0,Nome Campo Original\r\n1,0,Nome Campo Desejado\r\n2,0,Entrada\r\n3,0,Formatação\r\n"
          "4,0,Saída\r\n0,1,id\r\n1,1,id\r\n2,1,1\r\n")
DURACAO = 20
MORTE = 8


def pedir(url, corpo, autorizacao_=None, sessao=None):
    """(status, object) of a JSON POST; status None when the connection failed."""
    cabecalhos = {"Content-Type": "application/json"}
    if sessao:
        cabecalhos["Authorization"] = f"Bearer {sessao}"
    elif autorizacao_:
        cabecalhos["Authorization"] = autorizacao_
    pedido = urllib.request.Request(url, data=json.dumps(corpo).encode(), headers=cabecalhos, method="POST")
    try:
        with urllib.request.urlopen(pedido, timeout=30) as r:
            return r.status, json.loads(r.read()), {k.lower(): v for k, v in r.headers.items()}
    except urllib.error.HTTPError as e:
        return e.code, e.read(), {}
    except OSError as e:
        return None, str(e), {}


class AtrasDoHaproxy(unittest.TestCase):
    def setUp(self):
        if not shutil.which("haproxy"):
            self.skipTest("haproxy não está instalado (scripts/setup --testes o instala)")
        self.pg = ClusterPostgres()
        self.addCleanup(self.pg.parar)
        self.pasta = tempfile.mkdtemp(prefix="plandora-haproxy-")
        self.addCleanup(shutil.rmtree, self.pasta, True)
        self.portas = {nome: porta_livre() for nome in PORTAS_PADRAO}
        self.frente = {nome: porta_livre() for nome in PORTAS_PADRAO}
        self.servidores = [self.iniciar_servidor(ip, i) for i, ip in enumerate(INSTANCIAS)]
        self.haproxy = self.iniciar_haproxy()

    def iniciar_servidor(self, ip, i):
        pasta = os.path.join(self.pasta, f"servidor{i}")
        log = open(os.path.join(self.pasta, f"servidor{i}.log"), "ab")
        self.addCleanup(log.close)
        processo = subprocess.Popen(
            [SERVIDOR, "--endereco", ip, "--dados", pasta, "--banco", self.pg.url,
             "--porta-usuario", str(self.portas["usuario"]), "--porta-dados", str(self.portas["dados"]),
             "--porta-eventos", str(self.portas["eventos"]),
             "--url-publica", f"http://127.0.0.1:{self.frente['usuario']}"],
            stdout=log, stderr=log)
        self.addCleanup(self.parar, processo)
        for porta in self.portas.values():
            esperar_porta_em(ip, porta, processo)
        return processo

    def iniciar_haproxy(self):
        with open(CONFIGURACAO, encoding="utf-8") as f:
            texto = f.read()
        for nome, padrao in PORTAS_PADRAO.items():
            texto = texto.replace(f"bind :{padrao}\n", f"bind 127.0.0.1:{self.frente[nome]}\n")
            for exemplo, ip in zip(EXEMPLOS, INSTANCIAS):
                texto = texto.replace(f"{exemplo}:{padrao}", f"{ip}:{self.portas[nome]}")
        linhas = [l for l in texto.splitlines() if not l.lstrip().startswith("#")]
        self.assertNotIn("10.0.0.", "\n".join(linhas))
        caminho = os.path.join(self.pasta, "haproxy.cfg")
        with open(caminho, "w", encoding="utf-8") as f:
            f.write(texto)
        verificado = subprocess.run(["haproxy", "-c", "-f", caminho], capture_output=True, text=True, timeout=30)
        self.assertEqual(verificado.returncode, 0, verificado.stdout + verificado.stderr)
        log = open(os.path.join(self.pasta, "haproxy.log"), "ab")
        self.addCleanup(log.close)
        processo = subprocess.Popen(["haproxy", "-db", "-f", caminho], stdout=log, stderr=log)
        self.addCleanup(self.parar, processo)
        for porta in self.frente.values():
            esperar_porta(porta, processo)
        return processo

    @staticmethod
    def parar(processo):
        if processo.poll() is None:
            processo.send_signal(signal.SIGTERM)
            try:
                processo.wait(timeout=15)
            except subprocess.TimeoutExpired:
                processo.kill()
                processo.wait(timeout=10)

    def url(self, nome):
        return f"http://127.0.0.1:{self.frente[nome]}"

    def preparar_conta(self):
        email, senha = "ana@exemplo.com", "senha da ana"
        corpo = envelope("urn:x", f"{email}|{gerar_md5(senha)}|CADASTRO")
        pedido = urllib.request.Request(self.url("usuario") + CAMINHO, data=corpo,
                                        headers={"Content-Type": "text/xml; charset=utf-8"})
        with urllib.request.urlopen(pedido, timeout=30) as r:
            self.assertEqual(ler_resposta(r.read()), "OK")
        ativado = subprocess.run([SERVIDOR, "--dados", os.path.join(self.pasta, "servidor0"), "--banco", self.pg.url,
                                  "ativar", email], capture_output=True, text=True, timeout=30)
        self.assertEqual(ativado.returncode, 0, ativado.stderr)
        status, r, cabecalhos = pedir(self.url("dados") + "/TServerMethodDM.RESTDWPoolerDB1/aplicar",
                                      {"tabela": "template", "chave": "ID", "alteracoes": [{"tipo": "inserir", "valores": {
                                          "NOME": "ids", "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "TEXT",
                                          "SEPARADOR": "0", "DELIMITADOR": "0", "INSERIR_CAMPOS": "N",
                                          "CONFIGURACOES": LAYOUT}}]},
                                      autorizacao(credenciais(email, senha)))
        self.assertEqual(status, 200, r)
        return cabecalhos["x-plandora-sessao"], r["ids"][0]

    def test_carga_com_uma_instancia_morta_no_meio(self):
        sessao, id_template = self.preparar_conta()
        dados = self.url("dados") + "/TServerMethodDM.RESTDWPoolerDB1/consulta"
        eventos = self.url("eventos") + "/eventos/"
        chamadas = {
            # name: (call, idempotent)
            "consulta": (lambda: pedir(dados, {"sql": "select * from template"}, sessao=sessao), True),
            "lista": (lambda: pedir(eventos + "FileList", {}, sessao=sessao), True),
            "envio": (lambda: pedir(eventos + "SendReplicationFile", {
                "Arquivo": "a.csv", "IdTemplate": id_template,
                "FileSend": base64.b64encode(b"id\r\n1\r\n2\r\n").decode()}, sessao=sessao), False),
            "baixa": (lambda: pedir(eventos + "DownloadFile", {"Arquivo": "a.csv"}, sessao=sessao), True),
        }
        self.assertEqual(chamadas["envio"][0]()[0], 200)
        resultados, trava = [], threading.Lock()
        inicio = time.monotonic()

        def cliente(ordem):
            # One client alone sends files: concurrent uploads are the store's matter, not
            # the proxy's.
            nomes = list(chamadas) if ordem == 0 else ["consulta", "lista", "baixa"]
            i = ordem
            while time.monotonic() - inicio < DURACAO:
                nome = nomes[i % len(nomes)]
                i += 1
                comeco = time.monotonic() - inicio
                status, corpo, _ = chamadas[nome][0]()
                with trava:
                    resultados.append((nome, comeco, time.monotonic() - inicio, status, corpo))

        clientes = [threading.Thread(target=cliente, args=(n,)) for n in range(6)]
        for c in clientes:
            c.start()
        time.sleep(MORTE)
        morte = time.monotonic() - inicio
        self.servidores[0].send_signal(signal.SIGKILL)
        self.servidores[0].wait(10)
        morto = time.monotonic() - inicio
        for c in clientes:
            c.join(DURACAO + 60)
        falhas = [r for r in resultados if r[3] != 200]
        depois = [r for r in resultados if r[1] > morto]
        self.assertGreater(len(depois), 20, "a carga seguiu depois da morte")
        self.assertGreater(len([r for r in resultados if r[2] < morte]), 20, "a carga correu antes")
        for nome, comeco, fim, status, corpo in falhas:
            with self.subTest(chamada=nome, comeco=comeco, status=status):
                self.assertLessEqual(comeco, morto, f"falhou um pedido começado depois da morte: {corpo}")
                self.assertGreaterEqual(fim, morte, f"falhou um pedido terminado antes da morte: {corpo}")
                if chamadas[nome][1]:
                    self.assertEqual(chamadas[nome][0]()[0], 200, "a repetição deu certo")
        self.assertLessEqual(len(falhas), len(clientes))


def esperar_porta_em(ip, porta, processo, limite=15):
    import socket
    fim = time.time() + limite
    while time.time() < fim:
        if processo.poll() is not None:
            raise RuntimeError("o servidor terminou ao iniciar")
        try:
            with socket.create_connection((ip, porta), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nada respondeu em {ip}:{porta}")


if __name__ == "__main__":
    unittest.main()
