"""Running the server as a service: SIGTERM lets the requests in flight finish (a sign-in
still being sent, a sign-up whose activation e-mail is on its way) and leaves a store
that a new server uses as is; --verificar reports the store's state without touching it."""

import os
import signal
import socket
import sqlite3
import subprocess
import tempfile
import threading
import time
import unittest

from aiosmtpd.controller import Controller

from apoio import CAMINHO, SERVIDOR, Servidor, envelope, gerar_md5, ler_resposta, porta_livre
from teste_correio import Caixa

SENHA = gerar_md5("segredo")


class CaixaLenta(Caixa):
    """Takes its time over each message, and says when one has started arriving."""

    def __init__(self):
        super().__init__()
        self.chegando = threading.Event()

    async def handle_DATA(self, server, session, envelope):
        import asyncio
        self.chegando.set()
        await asyncio.sleep(1.5)
        return await super().handle_DATA(server, session, envelope)


def esperar_fim(servidor, limite=15):
    try:
        return servidor.processo.wait(timeout=limite)
    except subprocess.TimeoutExpired:
        raise AssertionError("o servidor não parou: " + servidor.texto_log()) from None


def conecta(porta):
    try:
        socket.create_connection(("127.0.0.1", porta), timeout=1).close()
        return True
    except OSError:
        return False


class Parada(unittest.TestCase):
    def servidor(self, **kw):
        s = Servidor(**kw)
        self.addCleanup(s.parar)
        return s

    def conferir_armazem(self, s):
        r = s.comando("--verificar")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with sqlite3.connect(os.path.join(s.pasta, "plandora.sqlite")) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone(), ("ok",))

    def test_login_em_andamento_termina_antes_da_parada(self):
        s = self.servidor()
        email = "ana@exemplo.com"
        s.chamar(f"{email}|{SENHA}|CADASTRO")
        self.assertEqual(s.comando("ativar", email).returncode, 0)
        corpo = envelope(s.url, f"{gerar_md5(email)}|{SENHA}|CONSULTA")
        cabecalho = (f"POST {CAMINHO} HTTP/1.1\r\nHost: localhost:{s.porta}\r\n"
                     f"Content-Type: text/xml; charset=utf-8\r\nContent-Length: {len(corpo)}\r\n\r\n").encode()
        with socket.create_connection(("127.0.0.1", s.porta), timeout=10) as c:
            # Half the request is in when the signal comes; the rest follows later.
            c.sendall(cabecalho + corpo[:100])
            time.sleep(0.3)
            os.kill(s.processo.pid, signal.SIGTERM)
            time.sleep(0.5)
            self.assertTrue(s.vivo(), "o servidor parou com um pedido pela metade")
            self.assertFalse(conecta(s.porta), "o servidor ainda aceita conexões novas")
            c.sendall(corpo[100:])
            resposta = b""
            while b"</SOAP-ENV:Envelope>" not in resposta:
                parte = c.recv(65536)
                if not parte:
                    break
                resposta += parte
        status, _, conteudo = resposta.partition(b"\r\n\r\n")
        self.assertTrue(status.startswith(b"HTTP/1.1 200"), status)
        self.assertEqual(ler_resposta(conteudo), "OK")
        inicio = time.time()
        self.assertEqual(esperar_fim(s), 0)
        self.assertLess(time.time() - inicio, 3)
        self.assertIn("parado", s.texto_log())
        self.conferir_armazem(s)

    def test_cadastro_com_email_em_andamento_termina_antes_da_parada(self):
        caixa = CaixaLenta()
        smtp = Controller(caixa, hostname="127.0.0.1", port=porta_livre())
        smtp.start()
        self.addCleanup(smtp.stop)
        s = self.servidor(ambiente={"PLANDORA_SMTP_URL": f"smtp://127.0.0.1:{smtp.port}"})
        email = "bia@exemplo.com"
        respostas = []
        pedido = threading.Thread(target=lambda: respostas.append(s.chamar(f"{email}|{SENHA}|CADASTRO")))
        pedido.start()
        self.assertTrue(caixa.chegando.wait(10), s.texto_log())
        os.kill(s.processo.pid, signal.SIGTERM)
        pedido.join(15)
        self.assertEqual(respostas, ["OK"])
        self.assertEqual(esperar_fim(s), 0)
        self.assertEqual(len(caixa.mensagens), 1)
        self.conferir_armazem(s)

        # A new server on the same store takes the mailed link as it was sent.
        s2 = self.servidor(pasta=s.pasta, ambiente={"PLANDORA_SMTP_URL": f"smtp://127.0.0.1:{smtp.port}"})
        link = caixa.link_para(email).replace(f":{s.porta}/", f":{s2.porta}/")
        self.assertEqual(s2.get(link)[0], 200)
        self.assertEqual(s2.chamar(f"{gerar_md5(email)}|{SENHA}|CONSULTA"), "OK")

    def test_arquivos_do_armazem_so_do_dono(self):
        pasta = tempfile.mkdtemp(prefix="plandora-modos-")
        os.chmod(pasta, 0o755)
        antes = os.umask(0o022)
        try:
            s = self.servidor(pasta=pasta)
        finally:
            os.umask(antes)
        s.chamar(f"modos@exemplo.com|{SENHA}|CADASTRO")
        caixa = os.path.join(pasta, "caixa-de-saida")
        modos = {nome: os.stat(os.path.join(pasta, nome)).st_mode & 0o777
                 for nome in ("plandora.sqlite", "plandora.sqlite-wal", "caixa-de-saida")}
        modos.update({"e-mail": os.stat(os.path.join(caixa, os.listdir(caixa)[0])).st_mode & 0o777})
        self.assertEqual(modos, {"plandora.sqlite": 0o600, "plandora.sqlite-wal": 0o600, "caixa-de-saida": 0o700,
                                 "e-mail": 0o600})


class Verificar(unittest.TestCase):
    def verificar(self, *opcoes):
        r = subprocess.run([SERVIDOR, *opcoes, "--verificar"], capture_output=True, text=True, timeout=30,
                           env=dict(os.environ, PLANDORA_BANCO=""))
        return r.returncode, r.stdout

    def test_estados_do_armazem(self):
        pasta = tempfile.mkdtemp(prefix="plandora-verificar-")
        banco = os.path.join(pasta, "plandora.sqlite")

        def esquema(sql):
            with sqlite3.connect(banco) as db:
                db.execute(sql)

        casos = [
            # (what is done to the store first, status, part of the message)
            ("nenhum armazém", None, 1, "não existe"),
            ("criado pelo servidor", "servidor", 0, "esquema na versão 7, nenhuma migração pendente"),
            ("servidor no ar", "no ar", 0, "nenhuma migração pendente"),
            ("migração pendente", "UPDATE esquema SET versao = 0", 1, "7 migrações pendentes"),
            ("versão mais nova", "UPDATE esquema SET versao = 99", 1, "mais nova que a deste programa"),
            ("não é um banco", "lixo", 1, "Falha no banco de dados"),
        ]
        for nome, preparo, status, trecho in casos:
            with self.subTest(nome):
                no_ar = None
                if preparo == "servidor":
                    Servidor(pasta=pasta).parar_processo()
                elif preparo == "no ar":
                    no_ar = Servidor(pasta=pasta)
                    no_ar.chamar(f"eva@exemplo.com|{SENHA}|CADASTRO")
                elif preparo == "lixo":
                    for sufixo in ("", "-wal", "-shm"):
                        if os.path.exists(banco + sufixo):
                            os.remove(banco + sufixo)
                    with open(banco, "wb") as f:
                        f.write(b"isto nao e um banco SQLite" * 100)
                elif preparo:
                    esquema(preparo)
                antes = sorted(os.listdir(pasta))
                codigo, texto = self.verificar("--dados", pasta)
                self.assertEqual(codigo, status, texto)
                self.assertIn(trecho, texto)
                self.assertEqual(sorted(os.listdir(pasta)), antes)
                if no_ar:
                    no_ar.parar_processo()
        # An unreachable PostgreSQL server.
        codigo, texto = self.verificar("--banco", f"postgresql://plandora@127.0.0.1:{porta_livre()}/plandora")
        self.assertEqual(codigo, 1)
        self.assertIn("Falha no banco de dados", texto)


class Portas(unittest.TestCase):
    """A port is never shared: not between the services of one server, nor with a second
    server started on ports that are already taken."""

    def test_uma_porta_por_servico(self):
        p, q = porta_livre(), porta_livre()
        for nome, portas in [("usuarios e dados", (p, p, q)), ("usuarios e eventos", (p, q, p)),
                             ("dados e eventos", (q, p, p))]:
            with self.subTest(nome):
                r = subprocess.run([SERVIDOR, "--porta-usuario", str(portas[0]), "--porta-dados", str(portas[1]),
                                    "--porta-eventos", str(portas[2]), "--dados", tempfile.mkdtemp()],
                                   capture_output=True, text=True, timeout=30)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(f"A porta {p} foi dada a dois serviços", r.stderr)
                self.assertFalse(conecta(p))

    def test_segundo_servidor_nas_mesmas_portas_nao_inicia(self):
        primeiro = Servidor()
        self.addCleanup(primeiro.parar)
        ocupadas = (primeiro.porta, primeiro.porta_dados, primeiro.porta_eventos)
        for i, porta in enumerate(ocupadas):
            with self.subTest(porta=porta):
                portas = [porta_livre() for _ in ocupadas]
                portas[i] = porta
                r = subprocess.run([SERVIDOR, "--porta-usuario", str(portas[0]), "--porta-dados", str(portas[1]),
                                    "--porta-eventos", str(portas[2]), "--dados", tempfile.mkdtemp()],
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 1)
                self.assertIn(f"não foi possível escutar em 127.0.0.1:{porta}", r.stdout + r.stderr)
        self.assertTrue(primeiro.vivo())


if __name__ == "__main__":
    unittest.main()
