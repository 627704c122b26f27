"""The event service on a real server: a file sent for a stored template comes back as
the same bytes plandora-lote converter --template makes, the newest result replaces the
one before, and refusals (unknown template, tree outputs, oversized or broken uploads)
store nothing and leave the server up."""

import base64
import http.client
import json
import os
import socket
import sqlite3
import subprocess
import threading
import tempfile
import unittest

from apoio import CONTA_PADRAO, CasoComServidor, Servidor, autorizacao, pedir_dados, pedir_evento

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")
ENTRADA = "id,nome,valor\n1,Ana,\"1,5\"\n2,José,30\n3,Rui,7\n".encode("utf-8")


def lote(servidor, *args, cwd=None, eventos=None, ambiente=None):
    servidor.conta_padrao()
    env = dict(os.environ, **(ambiente or {}), PLANDORA_DADOS_URL=servidor.url_dados,
               PLANDORA_EVENTOS_URL=eventos or servidor.url_eventos,
               PLANDORA_EMAIL=CONTA_PADRAO[0], PLANDORA_SENHA=CONTA_PADRAO[1])
    return subprocess.run([LOTE, *args], capture_output=True, env=env, timeout=60, cwd=cwd)


class ServidorQueCai:
    """Answers one request with the start of a long body, then drops the connection."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(1)
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}"
        self.linha = threading.Thread(target=self.atender, daemon=True)
        self.linha.start()

    def atender(self):
        conexao, _ = self.socket.accept()
        conexao.recv(65536)
        conexao.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"
                        b'{"sucesso": true, "Result": "aWQsbm9tZQ')
        conexao.close()
        self.socket.close()


def enviar(servidor, nome, conteudo, template):
    return pedir_evento(servidor, "SendReplicationFile", {
        "Arquivo": nome, "Diretorio": "", "IdTemplate": template,
        "FileSend": base64.b64encode(conteudo).decode()})


def pedir_bruto(servidor, caminho, corpo=b"", cabecalhos=None, pedacos=None):
    """(status, Content-Type, body) of a raw POST to the event port; pedacos sends the body chunked."""
    conexao = http.client.HTTPConnection("127.0.0.1", servidor.porta_eventos, timeout=60)
    todos = {"Authorization": autorizacao(servidor.conta_padrao()), **(cabecalhos or {})}
    try:
        if pedacos is not None:
            conexao.request("POST", caminho, body=iter(pedacos), headers=todos, encode_chunked=True)
        else:
            conexao.request("POST", caminho, body=corpo, headers=todos)
        r = conexao.getresponse()
        return r.status, r.getheader("Content-Type"), r.read()
    except (ConnectionError, http.client.HTTPException):
        return None, None, b""
    finally:
        conexao.close()


BINARIO = {"Content-Type": "application/octet-stream"}


def baixar(servidor, nome="retorno.csv"):
    status, r = pedir_evento(servidor, "downloadfile", {"arquivo": nome})
    return status, (base64.b64decode(r["Result"]) if status == 200 else r)


class Eventos(CasoComServidor):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pasta = tempfile.TemporaryDirectory()
        cls.entrada = os.path.join(cls.pasta.name, "clientes.csv")
        with open(cls.entrada, "wb") as f:
            f.write(ENTRADA)
        feito = lote(cls.servidor, "layout", cls.entrada)
        assert feito.returncode == 0, feito.stderr
        # A mask, so that the stored mapping is not the one built from the input.
        layout = feito.stdout.decode("utf-8").replace("1,2,nome\r\n", "1,2,NOME\r\n3,2,>\r\n")
        cls.ids = {}
        for nome, saida, separador, delimitador in [("sql", "SQL", "0", "1"), ("texto", "TEXT", "3", "2"),
                                                     ("arvore", "JSON", "0", "0"), ("torto", "TEXT", "x", "0")]:
            status, r = pedir_dados(cls.servidor, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
                {"tipo": "inserir", "valores": {"NOME": nome, "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": saida,
                                                "NOME_TABELA": "clientes", "SEPARADOR": separador,
                                                "DELIMITADOR": delimitador, "INSERIR_CAMPOS": "S",
                                                "CONFIGURACOES": layout}}]})
            assert status == 200, r
            cls.ids[nome] = r["ids"][0]

    @classmethod
    def tearDownClass(cls):
        cls.pasta.cleanup()
        super().tearDownClass()

    def lista(self):
        status, r = pedir_evento(self.servidor, "FileList", {})
        self.assertEqual(status, 200, r)
        return {l.split("\t")[0]: l.split("\t") for l in r["result"].splitlines()}

    def test_envio_e_download_iguais_ao_converter(self):
        for nome in ("sql", "texto"):
            with self.subTest(nome):
                local = lote(self.servidor, "converter", self.entrada, "--template", str(self.ids[nome]))
                self.assertEqual(local.returncode, 0, local.stderr)
                status, r = enviar(self.servidor, "clientes.csv", ENTRADA, self.ids[nome] if nome == "sql" else nome)
                self.assertEqual(status, 200, r)
                self.assertIn("3 registros", r["Result"])
                self.assertEqual(baixar(self.servidor), (200, local.stdout), "the newest result replaces the one before")
                self.assertEqual(baixar(self.servidor, "clientes.csv"), (200, ENTRADA))
        arquivos = self.lista()
        self.assertEqual(arquivos["clientes.csv"][1:3], [str(self.ids["texto"]), str(len(ENTRADA))])
        self.assertIn("retorno.csv", arquivos)

    def test_corpo_e_resposta_binarios(self):
        """The raw form: parameters in the query string, the file as the body, the download as bytes."""
        local = lote(self.servidor, "converter", self.entrada, "--template", "texto")
        status, _, corpo = pedir_bruto(self.servidor, "/eventos/sendreplicationfile?arquivo=a%26b%20c.csv&IDTEMPLATE=texto",
                                       ENTRADA, BINARIO)
        self.assertEqual(status, 200, corpo)
        self.assertIn("3 registros", json.loads(corpo)["Result"])
        for nome, esperado in [("retorno.csv", local.stdout), ("a&b c.csv", ENTRADA)]:
            with self.subTest(nome):
                status, tipo, corpo = pedir_bruto(self.servidor, "/eventos/DownloadFile",
                                                  json.dumps({"Arquivo": nome}).encode(),
                                                  {"Accept": "application/octet-stream"})
                self.assertEqual((status, tipo, corpo), (200, "application/octet-stream", esperado))
        status, tipo, corpo = pedir_bruto(self.servidor, "/eventos/DownloadFile?Arquivo=nenhum.csv", b"",
                                          {"Accept": "application/octet-stream"})
        self.assertEqual(status, 404)
        self.assertIn("nenhum.csv", json.loads(corpo)["erro"], "errors stay JSON")

    def test_json_com_escapes(self):
        """The JSON form as other writers make it: "/" escaped in the base64, names in \\u
        escapes; the download answers JSON from disk with its type."""
        conteudo = next(c for c in (ENTRADA + b"4," + b"Z" * i + b"??????,9\n" for i in range(3))
                        if "/" in base64.b64encode(c).decode())
        corpo = ('{"Arquivo": "\\u00e7\\u00e3o.csv", "IdTemplate": "%d", "FileSend": "%s"}'
                 % (self.ids["sql"], base64.b64encode(conteudo).decode().replace("/", "\\/"))).encode()
        status, r = pedir_evento(self.servidor, "SendReplicationFile", corpo)
        self.assertEqual(status, 200, r)
        status, tipo, resposta = pedir_bruto(self.servidor, "/eventos/DownloadFile",
                                             json.dumps({"Arquivo": "ção.csv"}).encode())
        self.assertEqual((status, tipo), (200, "application/json"))
        self.assertEqual(base64.b64decode(json.loads(resposta)["Result"]), conteudo)

    def test_recusas_nada_gravam(self):
        antes = self.lista()
        casos = [
            ("template desconhecido", enviar(self.servidor, "novo.csv", ENTRADA, "não existe"), 404, "template"),
            ("saída JSON", enviar(self.servidor, "novo.csv", ENTRADA, self.ids["arvore"]), 422, "JSON"),
            ("separador que não é número", enviar(self.servidor, "novo.csv", ENTRADA, self.ids["torto"]), 422, "x"),
            ("arquivo sem os campos", enviar(self.servidor, "novo.csv", b"a;b\n1;2\n", self.ids["sql"]), 422, "campos"),
            ("base64 inválido", pedir_evento(self.servidor, "SendReplicationFile",
                                             {"Arquivo": "novo.csv", "IdTemplate": 1, "FileSend": "@@@"}), 400, "base64"),
            ("nome reservado", enviar(self.servidor, "RETORNO.CSV", ENTRADA, self.ids["sql"]), 400, "reservado"),
            ("IdTemplate fracionário", enviar(self.servidor, "novo.csv", ENTRADA, 1.5), 400, "IdTemplate"),
            ("nome com quebra de linha", enviar(self.servidor, "a\nb.csv", ENTRADA, self.ids["sql"]), 400, "controle"),
            ("nome com tabulação", enviar(self.servidor, "a\tb.csv", ENTRADA, self.ids["sql"]), 400, "controle"),
            ("nome que não é UTF-8", pedir_evento(self.servidor, "SendReplicationFile", b'{"Arquivo": "a\xff.csv",'
                                                  b' "IdTemplate": 1, "FileSend": "aWQK"}'), 400, "UTF-8"),
            ("corpo que não é JSON", pedir_evento(self.servidor, "DownloadFile", b'{"Arquivo": [1, }'), 400, "JSON"),
            ("evento desconhecido", pedir_evento(self.servidor, "Apagar", {}), 404, "desconhecido"),
            ("arquivo desconhecido", pedir_evento(self.servidor, "DownloadFile", {"Arquivo": "../etc/passwd"}), 404, "passwd"),
            ("sem credenciais", pedir_evento(self.servidor, "FileList", {}, credenciais=None), 401, "Faça login"),
        ]
        for nome, (status, r), esperado, trecho in casos:
            with self.subTest(nome):
                self.assertEqual(status, esperado, r)
                self.assertFalse(r["sucesso"])
                self.assertIn(trecho, r["erro"])
        self.assertEqual(self.lista(), antes)

    def test_linha_de_comando(self):
        with tempfile.TemporaryDirectory() as pasta:
            local = lote(self.servidor, "converter", self.entrada, "--template", "sql")
            enviado = lote(self.servidor, "enviar", self.entrada, "--template", "sql")
            self.assertEqual(enviado.returncode, 0, enviado.stderr)
            self.assertIn("registros processados", enviado.stdout.decode())
            os.mkdir(os.path.join(os.fsencode(pasta), b"sa\xeddas"))  # a folder named in Latin-1
            for args, arquivo in [((), b"retorno.csv"), (("-o", "saida.sql"), b"saida.sql"),
                                  ((b"-o", b"sa\xeddas/n\xe3o.sql"), b"sa\xeddas/n\xe3o.sql")]:
                baixado = lote(self.servidor, "baixar", *args, cwd=pasta)
                self.assertEqual(baixado.returncode, 0, baixado.stderr)
                with open(os.path.join(os.fsencode(pasta), arquivo), "rb") as f:
                    self.assertEqual(f.read(), local.stdout)
            listado = lote(self.servidor, "arquivos")
            self.assertIn(b"clientes.csv\t", listado.stdout)

            erro = lote(self.servidor, "enviar", self.entrada, "--template", "nenhum")
            self.assertEqual(erro.returncode, 1)
            self.assertIn("Não há template", erro.stderr.decode())
            # A connection dropped half-way, then no server at all: the network's failure, status 3.
            cai = ServidorQueCai()
            quebrado = lote(self.servidor, "baixar", "-o", "quebrado.csv", cwd=pasta, eventos=cai.url)
            self.assertEqual(quebrado.returncode, 3)
            self.assertTrue(quebrado.stderr.strip(), "the failure is told")
            desligado = lote(self.servidor, "baixar", "-o", "quebrado.csv", cwd=pasta, eventos=cai.url)
            self.assertEqual(desligado.returncode, 3)
            self.assertTrue(desligado.stderr.strip())
            self.assertFalse(os.path.exists(os.path.join(pasta, "quebrado.csv")), "no half file")

    def test_locale_do_remetente(self):
        """The server formats dates and numbers in the sender's locale, whatever its own (the
        C locale here): the same bytes as converter --template under that locale."""
        datas = b"data,valor\n02/11/1975,4510\n"
        entrada = os.path.join(self.pasta.name, "datas.csv")
        with open(entrada, "wb") as f:
            f.write(datas)
        feito = lote(self.servidor, "layout", entrada)
        self.assertEqual(feito.returncode, 0, feito.stderr)
        layout = feito.stdout.decode("utf-8") + "3,1,dd 'de' mmmm 'de' yyyy\r\n3,2,[#,##0.00]/100\r\n"
        status, r = pedir_dados(self.servidor, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
            {"tipo": "inserir", "valores": {"NOME": "datas", "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "TEXT",
                                            "NOME_TABELA": "", "SEPARADOR": "3", "DELIMITADOR": "1",
                                            "INSERIR_CAMPOS": "N", "CONFIGURACOES": layout}}]})
        self.assertEqual(status, 200, r)
        c = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        resultados = {}
        for nome, opcoes in [("pt_BR", ["--locale", "pt_BR"]), ("en_US", ["--locale", "en_US"]), ("C", [])]:
            with self.subTest(nome):
                local = lote(self.servidor, *opcoes, "converter", entrada, "--template", "datas", ambiente=c)
                self.assertEqual(local.returncode, 0, local.stderr)
                enviado = lote(self.servidor, *opcoes, "enviar", entrada, "--template", "datas", ambiente=c)
                self.assertEqual(enviado.returncode, 0, enviado.stderr)
                self.assertEqual(baixar(self.servidor), (200, local.stdout))
                resultados[nome] = local.stdout
        self.assertEqual(resultados["pt_BR"], "'02 de novembro de 1975';'45,10'\r\n".encode("cp1252"))
        self.assertIn(b"'45.10'", resultados["en_US"])
        self.assertEqual(resultados["C"], resultados["pt_BR"], "the C locale formats as Portuguese (Brazil)")
        # A client that sends no locale gets Portuguese (Brazil) too.
        status, r = enviar(self.servidor, "datas.csv", datas, "datas")
        self.assertEqual(status, 200, r)
        self.assertEqual(baixar(self.servidor), (200, resultados["pt_BR"]))


class LimiteDeUpload(unittest.TestCase):
    def test_envio_grande_demais_recusado_e_servidor_segue(self):
        servidor = Servidor(opcoes=["--limite-upload", "1000"])
        try:
            status, r = enviar(servidor, "grande.csv", b"x" * 100_000, "1")
            self.assertEqual(status, 413, r)
            self.assertIn("grande demais", r["erro"])
            # Just over the limit once decoded: refused after reading, with the same text.
            status, r = enviar(servidor, "grande.csv", b"x" * 1001, "1")
            self.assertEqual(status, 413, r)
            self.assertTrue(servidor.vivo())
            # The raw body: refused from its Content-Length, or cut off once a chunked one
            # passes the limit; at the limit it goes on to the template (unknown here).
            caminho = "/eventos/SendReplicationFile?Arquivo=grande.csv&IdTemplate=1"
            casos = [("Content-Length acima", dict(corpo=b"x" * 100_000), 413),
                     ("chunked acima", dict(pedacos=[b"x" * 600] * 3), 413),
                     ("no limite", dict(corpo=b"x" * 1000), 404)]
            for nome, corpo, esperado in casos:
                with self.subTest(nome):
                    status, _, resposta = pedir_bruto(servidor, caminho, cabecalhos=BINARIO, **corpo)
                    self.assertEqual(status, esperado, resposta)
                    self.assertTrue(servidor.vivo())
            with tempfile.NamedTemporaryFile(suffix=".csv") as grande:
                grande.write(b"x" * 100_000)
                grande.flush()
                enviado = lote(servidor, "enviar", grande.name, "--template", "1")
                self.assertEqual(enviado.returncode, 1)
                self.assertIn("grande demais", enviado.stderr.decode())
            status, r = pedir_evento(servidor, "FileList", {})
            self.assertEqual((status, r["result"]), (200, ""))
        finally:
            servidor.parar()


class ArmazemAnterior(unittest.TestCase):
    def test_arquivos_guardados_inteiros_continuam_legiveis(self):
        """A store from before files were kept in parts, and had owners: its files come back the same
        after the upgrade, to any user."""
        if os.environ.get("PLANDORA_TESTE_BANCO"):
            self.skipTest("the old store is built with SQLite")
        pasta = tempfile.mkdtemp(prefix="plandora-armazem-")
        Servidor(pasta=pasta).parar_processo()
        with sqlite3.connect(os.path.join(pasta, "plandora.sqlite")) as db:
            db.executescript("DROP TABLE redefinicoes_senha;"
                             "DROP TABLE sessoes; DROP TABLE falhas_login; DROP TABLE cadastros;"
                             "DROP INDEX template_nome_unico; ALTER TABLE template DROP COLUMN dono;"
                             "ALTER TABLE template DROP COLUMN criado_em; ALTER TABLE template DROP COLUMN alterado_em;"
                             "ALTER TABLE template DROP COLUMN nome_chave;"
                             "DROP TABLE arquivos_copias; DROP TABLE arquivos;"
                             "CREATE TABLE arquivos (nome VARCHAR(255) PRIMARY KEY, id_template BIGINT NOT NULL,"
                             " tamanho BIGINT NOT NULL, momento BIGINT NOT NULL, conteudo BLOB NOT NULL);"
                             "DELETE FROM esquema WHERE versao > 3;")
            db.execute("INSERT INTO arquivos VALUES ('retorno.csv', 1, ?, 0, ?)", (len(ENTRADA), ENTRADA))
        servidor = Servidor(pasta=pasta)
        try:
            self.assertEqual(baixar(servidor), (200, ENTRADA))
            status, r = pedir_evento(servidor, "FileList", {})
            self.assertEqual(r["result"].split("\t")[:3], ["retorno.csv", "1", str(len(ENTRADA))])
        finally:
            servidor.parar()


class TemplatesAntigosDeMesmoNome(unittest.TestCase):
    def test_nome_de_varios_recusado_com_os_ids(self):
        """Rows stored before names were unique may share one: the name alone is refused
        with their IDs, each ID still works."""
        if os.environ.get("PLANDORA_TESTE_BANCO"):
            self.skipTest("the old rows are written with SQLite")
        servidor = Servidor()
        try:
            servidor.conta_padrao()
            with sqlite3.connect(os.path.join(servidor.pasta, "plandora.sqlite")) as db:
                for _ in range(2):
                    db.execute("INSERT INTO template (nome, formato_entrada, formato_saida) VALUES ('Duplo', 'TEXT', 'SQL')")
                ids = [str(linha[0]) for linha in db.execute("SELECT id FROM template WHERE nome = 'Duplo' ORDER BY id")]
            status, r = enviar(servidor, "novo.csv", ENTRADA, "duplo")
            self.assertEqual(status, 409, r)
            self.assertIn(f"IDs {ids[0]}, {ids[1]}", r["erro"])
            status, r = enviar(servidor, "novo.csv", ENTRADA, int(ids[1]))
            self.assertNotIn(status, (404, 409), r)
        finally:
            servidor.parar()


if __name__ == "__main__":
    unittest.main()
