"""Two servers on one PostgreSQL database behind HAProxy, with the configuration in docs/:
a mixed load through the proxy while one server is killed; only the requests in flight
on it may fail, and retrying such a call (an idempotent one) succeeds on the other."""

import base64
import http.client
import json
import shutil
import signal
import subprocess
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

from apoio import CAMINHO, SERVIDOR, ClusterPostgres, autorizacao, credenciais, envelope, gerar_md5, ler_resposta
from balanceador import Balanceador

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
        self.equipe = Balanceador(self.pg.url)
        self.addCleanup(self.equipe.parar)
        self.servidores = self.equipe.servidores

    def url(self, nome):
        return self.equipe.url(nome)

    def preparar_conta(self):
        email, senha = "ana@exemplo.com", "senha da ana"
        corpo = envelope("urn:x", f"{email}|{gerar_md5(senha)}|CADASTRO")
        pedido = urllib.request.Request(self.url("usuario") + CAMINHO, data=corpo,
                                        headers={"Content-Type": "text/xml; charset=utf-8"})
        with urllib.request.urlopen(pedido, timeout=30) as r:
            self.assertEqual(ler_resposta(r.read()), "OK")
        ativado = subprocess.run([SERVIDOR, "--dados", self.equipe.pasta_dados(0), "--banco", self.pg.url,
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

    def test_sessao_da_pagina_web_vale_nas_duas_instancias(self):
        """A session opened on the web page through the proxy is known to each instance, and
        signing out through the proxy ends it on both."""
        self.preparar_conta()

        def pedir_web(base, metodo, caminho, corpo=None, cookie=None, csrf=None):
            partes = urllib.parse.urlsplit(base)
            conexao = http.client.HTTPConnection(partes.hostname, partes.port, timeout=30)
            cabecalhos = {"Content-Type": "application/json"} if corpo is not None else {}
            if cookie:
                cabecalhos["Cookie"] = f"plandora_sessao={cookie}"
            if csrf:
                cabecalhos["X-CSRF-Token"] = csrf
            try:
                conexao.request(metodo, caminho, body=json.dumps(corpo).encode() if corpo is not None else None,
                                headers=cabecalhos)
                r = conexao.getresponse()
                return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
            finally:
                conexao.close()

        proxy = self.url("web")
        self.assertEqual(pedir_web(proxy, "GET", "/saude")[0], 200)
        status, cabecalhos, corpo = pedir_web(proxy, "POST", "/api/entrar",
                                              {"email": "ana@exemplo.com", "senha": "senha da ana"})
        self.assertEqual(status, 200, corpo)
        cookie = cabecalhos["set-cookie"].split(";")[0].split("=", 1)[1]
        csrf = json.loads(corpo)["csrf"]
        instancias = [f"http://{ip}:{self.equipe.portas['web']}" for ip in self.equipe.instancias]
        for instancia in instancias:
            self.assertEqual(pedir_web(instancia, "GET", "/api/sessao", cookie=cookie)[0], 200, instancia)
        self.assertEqual(pedir_web(proxy, "POST", "/api/sair", {}, cookie, csrf)[0], 200)
        for instancia in instancias:
            self.assertEqual(pedir_web(instancia, "GET", "/api/sessao", cookie=cookie)[0], 401, instancia)


def cadastrar(url, de, email, encaminhado=None):
    """The sign-up answer for email, sent to url from the local address de, with
    X-Forwarded-For: encaminhado when given."""
    destino = urllib.parse.urlsplit(url)
    conexao = http.client.HTTPConnection(destino.hostname, destino.port, timeout=30, source_address=(de, 0))
    cabecalhos = {"Content-Type": "text/xml; charset=utf-8"}
    if encaminhado:
        cabecalhos["X-Forwarded-For"] = encaminhado
    try:
        conexao.request("POST", CAMINHO, body=envelope("urn:x", f"{email}|{gerar_md5('x')}|CADASTRO"),
                        headers=cabecalhos)
        return ler_resposta(conexao.getresponse().read())
    finally:
        conexao.close()


class ClienteAtrasDoHaproxy(unittest.TestCase):
    """With the proxy's address in --proxies-confiaveis, the limits count each client the
    proxy names; a header from any other peer changes nothing."""

    def setUp(self):
        if not shutil.which("haproxy"):
            self.skipTest("haproxy não está instalado (scripts/setup --testes o instala)")
        self.pg = ClusterPostgres()
        self.addCleanup(self.pg.parar)
        self.equipe = Balanceador(self.pg.url, opcoes=["--proxies-confiaveis", "127.0.0.1,::1"],
                                  ambiente={"PLANDORA_CADASTROS_POR_HORA": "2"})
        self.addCleanup(self.equipe.parar)

    def test_limite_de_cadastros_por_cliente_encaminhado(self):
        frente = self.equipe.url("usuario")
        direto = f"http://{self.equipe.instancias[0]}:{self.equipe.portas['usuario']}"
        # Through the proxy: each client address has its own count, on either instance.
        self.assertEqual([cadastrar(frente, "127.0.0.4", f"a{i}@exemplo.com") for i in range(2)], ["OK", "OK"])
        self.assertRegex(cadastrar(frente, "127.0.0.4", "a2@exemplo.com"), "^LIMITE\\|Muitos cadastros")
        # A header the client wrote is passed on, but the proxy adds the address it saw.
        self.assertRegex(cadastrar(frente, "127.0.0.4", "a3@exemplo.com", "10.1.2.3"), "^LIMITE\\|")
        self.assertEqual(cadastrar(frente, "127.0.0.5", "b0@exemplo.com"), "OK")
        # Straight to an instance, from an address it does not trust: the header is ignored.
        self.assertEqual([cadastrar(direto, "127.0.0.6", f"c{i}@exemplo.com", f"10.0.0.{i}") for i in range(2)],
                         ["OK", "OK"])
        self.assertRegex(cadastrar(direto, "127.0.0.6", "c2@exemplo.com", "10.0.0.2"), "^LIMITE\\|")

    def test_lista_invalida_recusada(self):
        for lista in ("127.0.0.1,maquina", "10.0.0.0/99"):
            with self.subTest(lista=lista):
                r = subprocess.run([SERVIDOR, "--proxies-confiaveis", lista, "--verificar"],
                                   capture_output=True, text=True, timeout=30)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("Proxy confiável inválido", r.stderr)


if __name__ == "__main__":
    unittest.main()
