"""The connections of a real server: a thousand slow or idle clients per port do not keep
a normal request waiting, each connection keeps to its deadlines, one address cannot take
every connection, requests whose end a proxy could read otherwise are refused, SIGTERM
stops the server with such clients still connected, and GET /saude tells whether the
store answers."""

import os
import resource
import signal
import socket
import subprocess
import time
import unittest
import urllib.request

from apoio import CAMINHO, ClusterPostgres, Servidor, pedir_dados

# All of 127/8 is loopback: connections from many source addresses, so that the cap per
# address does not refuse them.
ORIGENS = [f"127.0.0.{i}" for i in range(2, 41)]
POR_PORTA = 1000


def conectar(porta, origem="127.0.0.1"):
    s = socket.socket()
    s.bind((origem, 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", porta))
    return s


def fechada(s, espera=0.0):
    """True when the server closed the connection (within `espera` seconds)."""
    s.settimeout(max(espera, 0.001))
    try:
        return s.recv(65536) == b""
    except socket.timeout:
        return False
    except OSError:
        return True


def tempo_de_resposta(url):
    inicio = time.monotonic()
    with urllib.request.urlopen(url, timeout=10) as r:
        r.read()
        assert r.status == 200
    return time.monotonic() - inicio


def resposta_bruta(porta, pedido):
    """The first line of the server's answer to raw bytes (b"" when it only closed)."""
    with conectar(porta) as s:
        s.sendall(pedido)
        dados = b""
        try:
            while b"\r\n" not in dados:
                parte = s.recv(4096)
                if not parte:
                    break
                dados += parte
        except OSError:
            pass
    return dados.split(b"\r\n")[0]


class Conexoes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        suave, rigido = resource.getrlimit(resource.RLIMIT_NOFILE)
        if rigido != resource.RLIM_INFINITY and rigido < 3 * POR_PORTA + 200:
            raise unittest.SkipTest(f"o limite de descritores ({rigido}) não deixa abrir as conexões do teste")
        resource.setrlimit(resource.RLIMIT_NOFILE, (rigido, rigido))

    def servidor(self, **kw):
        s = Servidor(**kw)
        self.addCleanup(s.parar)
        return s

    def test_mil_clientes_lentos_por_porta_nao_atrasam_um_pedido(self):
        s = self.servidor()
        portas = [s.porta, s.porta_dados, s.porta_eventos]
        token = {}
        self.assertEqual(pedir_dados(s, "consulta", {"sql": "select * from template"},
                                     cabecalhos_resposta=token)[0], 200)
        lentas = []
        for porta in portas:
            for i in range(POR_PORTA):
                lentas.append(conectar(porta, ORIGENS[i % len(ORIGENS)]))
        # A third send their head a byte at a time, a few send a body that slowly, the
        # rest stay idle.
        cabeca = [c for i, c in enumerate(lentas) if i % 3 == 0]
        corpo = [conectar(s.porta, origem) for origem in ORIGENS[:20]]
        for c in corpo:
            c.sendall(f"POST {CAMINHO} HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n".encode())
        inicio = time.monotonic()
        tempos = []
        while time.monotonic() - inicio < 8:
            for c in cabeca + corpo:
                try:
                    c.send(b"P" if c in cabeca else b"x")
                except OSError:
                    pass
            tempos.append(tempo_de_resposta(f"http://127.0.0.1:{s.porta}{CAMINHO}?wsdl"))
            tempos.append(tempo_de_resposta(f"http://127.0.0.1:{s.porta_dados}/saude"))
            time.sleep(1)
        self.assertLess(max(tempos), 1.0, tempos)
        status, r = pedir_dados(s, "consulta", {"sql": "select * from template"})
        self.assertEqual(status, 200, r)

        # Past their deadlines (10 s for a head, 1 KiB/s for a body), the server has closed them.
        time.sleep(max(0.0, inicio + 13 - time.monotonic()))
        abertas = [c for c in cabeca + corpo if not fechada(c)]
        self.assertEqual(len(abertas), 0, f"{len(abertas)} conexões lentas seguem abertas")
        for c in lentas + corpo:
            c.close()

        # SIGTERM with a new crowd connected: the server stops within the deadline, with 0.
        lentas = [conectar(porta, ORIGENS[i % len(ORIGENS)]) for porta in portas for i in range(POR_PORTA)]
        for c in lentas[::2]:
            c.sendall(b"GET /saude HTTP/1.1\r\nHo")
        inicio = time.monotonic()
        os.kill(s.processo.pid, signal.SIGTERM)
        try:
            codigo = s.processo.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.fail("o servidor não parou em 15 s")
        finally:
            for c in lentas:
                c.close()
        self.assertEqual(codigo, 0, s.texto_log())
        self.assertLess(time.monotonic() - inicio, 15)
        self.assertIn("parado", s.texto_log())

    def test_limite_de_conexoes_por_endereco(self):
        s = self.servidor(opcoes=["--conexoes-por-endereco", "5"])
        # The start-up check's connection may still be counted for a moment.
        time.sleep(0.5)
        abertas = [conectar(s.porta) for _ in range(5)]
        time.sleep(0.3)
        self.assertFalse(any(fechada(c) for c in abertas))
        excedente = conectar(s.porta)
        self.assertTrue(fechada(excedente, 2), "a sexta conexão do mesmo endereço foi aceita")
        with conectar(s.porta, "127.0.0.2") as outra:
            outra.sendall(b"GET /saude HTTP/1.1\r\nHost: x\r\n\r\n")
            self.assertTrue(outra.recv(100).startswith(b"HTTP/1.1 200"))
        for c in abertas + [excedente]:
            c.close()

    def test_pedidos_ambiguos_ou_malformados_recebem_400(self):
        s = self.servidor()
        casos = {
            "dois Content-Length": b"POST /saude HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!",
            "Content-Length iguais repetidos": b"POST /saude HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab",
            "Content-Length e chunked": (b"POST /saude HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                                         b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
            "Transfer-Encoding desconhecido": b"POST /saude HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n",
            "sem Host": b"GET /saude HTTP/1.1\r\n\r\n",
            "cabeçalho sem dois-pontos": b"GET /saude HTTP/1.1\r\nHost: x\r\nQuebrado\r\n\r\n",
            "Content-Length inválido": b"POST /saude HTTP/1.1\r\nHost: x\r\nContent-Length: 1e3\r\n\r\n",
            "parâmetro fora de UTF-8": b"GET /saude?Arquivo=%FF%FE HTTP/1.1\r\nHost: x\r\n\r\n",
            "parâmetro com UTF-8 cortado no fim": b"GET /saude?Arquivo=a%E2%82 HTTP/1.1\r\nHost: x\r\n\r\n",
        }
        for porta in (s.porta, s.porta_dados, s.porta_eventos):
            for nome, pedido in casos.items():
                with self.subTest(porta=porta, caso=nome):
                    self.assertTrue(resposta_bruta(porta, pedido).startswith(b"HTTP/1.1 400"), nome)
        self.assertEqual(tempo_de_resposta(f"http://127.0.0.1:{s.porta_eventos}/saude") < 1, True)

    def test_conexao_ociosa_fecha_depois_de_5_segundos(self):
        s = self.servidor()
        with conectar(s.porta_dados) as c:
            c.sendall(b"GET /saude HTTP/1.1\r\nHost: x\r\n\r\n")
            self.assertTrue(c.recv(4096).startswith(b"HTTP/1.1 200"))
            inicio = time.monotonic()
            self.assertFalse(fechada(c, 3.5), "fechada antes do prazo")
            self.assertTrue(fechada(c, 4), "segue aberta")
            self.assertLess(time.monotonic() - inicio, 7.5)


class Saude(unittest.TestCase):
    def test_saude_segue_o_banco(self):
        pg = ClusterPostgres()
        s = Servidor(banco=pg.url)
        try:
            portas = [s.porta, s.porta_dados, s.porta_eventos]

            def estados():
                resultado = []
                for porta in portas:
                    try:
                        with urllib.request.urlopen(f"http://127.0.0.1:{porta}/saude", timeout=30) as r:
                            resultado.append(r.status)
                    except urllib.error.HTTPError as e:
                        resultado.append(e.code)
                return resultado
            self.assertEqual(estados(), [200, 200, 200])
            pg._rodar("pg_ctl", "-D", pg.dados, "-m", "fast", "-w", "stop")
            self.assertEqual(estados(), [503, 503, 503])
            pg.iniciar("start")
            self.assertEqual(estados(), [200, 200, 200])
        finally:
            s.parar()
            pg.parar()


if __name__ == "__main__":
    unittest.main()
