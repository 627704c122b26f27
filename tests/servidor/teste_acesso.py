"""Who may do what on the data and event ports of a real server: every request proves an
account (or carries the session a proof issued) before anything of its body is read;
templates are the team's but only their owner changes them; files are each user's own.
Runs on SQLite, or on a throw-away PostgreSQL cluster when PLANDORA_TESTE_BANCO=postgresql."""

import base64
import json
import os
import socket
import threading
import time
import unittest

from apoio import (ClusterPostgres, Servidor, credenciais, gerar_md5, pedir_dados, pedir_evento, sessao)

CONSULTA = {"sql": "select * from template"}
LAYOUT = ("5,2\r\n0,0,Nome Campo Original\r\n1,0,Nome Campo Desejado\r\n2,0,Entrada\r\n3,0,Formatação\r\n"
          "4,0,Saída\r\n0,1,id\r\n1,1,id\r\n2,1,1\r\n")
ENTRADA = b"id\r\n1\r\n2\r\n"


def inserir(nome):
    return {"tabela": "template", "chave": "ID", "alteracoes": [{"tipo": "inserir", "valores": {
        "NOME": nome, "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "TEXT", "SEPARADOR": "0", "DELIMITADOR": "0",
        "INSERIR_CAMPOS": "N", "CONFIGURACOES": LAYOUT}}]}


def alterar(id_, **valores):
    return {"tabela": "template", "chave": "ID", "alteracoes": [{"tipo": "alterar", "ID": id_, "valores": valores}]}


def excluir(id_):
    return {"tabela": "template", "chave": "ID", "alteracoes": [{"tipo": "excluir", "ID": id_}]}


def enviar(servidor, quem, nome, conteudo, template):
    return pedir_evento(servidor, "SendReplicationFile", {
        "Arquivo": nome, "IdTemplate": template, "FileSend": base64.b64encode(conteudo).decode()}, quem)


def baixar(servidor, quem, nome="retorno.csv"):
    status, r = pedir_evento(servidor, "DownloadFile", {"Arquivo": nome}, quem)
    return status, (base64.b64decode(r["Result"]) if status == 200 else r["erro"])


def arquivos(servidor, quem):
    status, r = pedir_evento(servidor, "FileList", {}, quem)
    assert status == 200, r
    return [linha.split("\t")[0] for linha in r["result"].splitlines()]


def pico_de_memoria(pid):
    """The process's peak resident memory, in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for linha in f:
            if linha.startswith("VmHWM:"):
                return int(linha.split()[1])
    raise AssertionError("sem VmHWM")


class Acesso(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = ClusterPostgres() if os.environ.get("PLANDORA_TESTE_BANCO") == "postgresql" else None
        try:
            cls.s = Servidor(banco=cls.pg.url if cls.pg else None, ambiente={"PLANDORA_VALIDADE_SESSAO": "4"})
        except Exception:
            if cls.pg:
                cls.pg.parar()
            raise
        cls.ana = cls.s.criar_conta("ana@exemplo.com", "senha da ana")
        cls.bia = cls.s.criar_conta("Bia@Exemplo.com", "senha da bia")
        cls.inativa = cls.s.criar_conta("ivo@exemplo.com", "senha do ivo", ativar=False)

    @classmethod
    def tearDownClass(cls):
        cls.s.parar()
        if cls.pg:
            cls.pg.parar()

    def estado(self):
        """Everything the requests could change: the template rows and each user's files."""
        _, r = pedir_dados(self.s, "consulta", CONSULTA, self.ana)
        return r["linhas"], arquivos(self.s, self.ana), arquivos(self.s, self.bia)

    def test_quem_pode_o_que(self):
        status, r = pedir_dados(self.s, "aplicar", inserir("da ana"), self.ana)
        self.assertEqual(status, 200, r)
        id_ana = r["ids"][0]
        self.assertEqual(enviar(self.s, self.ana, "a.csv", ENTRADA, id_ana)[0], 200)
        cabecalhos = {}
        pedir_dados(self.s, "consulta", CONSULTA, self.bia, cabecalhos_resposta=cabecalhos)
        vencida = sessao(cabecalhos["X-Plandora-Sessao"])
        time.sleep(5.5)
        antes = self.estado()
        pedidos = {
            "consulta": lambda quem: pedir_dados(self.s, "consulta", CONSULTA, quem),
            "inserir": lambda quem: pedir_dados(self.s, "aplicar", inserir("intruso"), quem),
            "alterar": lambda quem: pedir_dados(self.s, "aplicar", alterar(id_ana, FORMATO_SAIDA="SQL"), quem),
            "excluir": lambda quem: pedir_dados(self.s, "aplicar", excluir(id_ana), quem),
            "enviar": lambda quem: enviar(self.s, quem, "b.csv", ENTRADA, id_ana),
            "listar": lambda quem: pedir_evento(self.s, "FileList", {}, quem),
            "baixar": lambda quem: pedir_evento(self.s, "DownloadFile", {"Arquivo": "a.csv"}, quem),
        }
        quem = {
            "sem credenciais": (None, 401, "Faça login"),
            "senha errada": (credenciais("ana@exemplo.com", "errada"), 401, "Faça login"),
            "conta inexistente": (credenciais("zeca@exemplo.com", "x"), 401, "Faça login"),
            "conta inativa": (self.inativa, 403, "não foi ativada"),
            "sessão vencida": (vencida, 401, "Faça login"),
            "sessão inventada": (sessao("ab" * 32), 401, "Faça login"),
        }
        for nome_quem, (cred, status, texto) in quem.items():
            for nome_pedido, pedido in pedidos.items():
                with self.subTest(quem=nome_quem, pedido=nome_pedido):
                    s, r = pedido(cred)
                    self.assertEqual((s, r["sucesso"]), (status, False), r)
                    self.assertIn(texto, r["erro"])
        self.assertEqual(self.estado(), antes, "nada mudou")
        for nome_pedido in ("alterar", "excluir"):
            with self.subTest(quem="outro usuário ativo", pedido=nome_pedido):
                s, r = pedidos[nome_pedido](self.bia)
                self.assertEqual(s, 403, r)
                self.assertIn("só o dono", r["erro"])
        self.assertEqual(self.estado(), antes, "nada mudou")
        with self.subTest(quem="outro usuário ativo", pedido="usar"):
            self.assertEqual(pedidos["consulta"](self.bia)[0], 200)
            self.assertEqual(enviar(self.s, self.bia, "b.csv", ENTRADA, id_ana)[0], 200)
        with self.subTest(quem="o dono"):
            self.assertEqual(pedidos["alterar"](self.ana)[0], 200)
            self.assertEqual(pedidos["excluir"](self.ana)[0], 200)

    def test_sessao_dispensa_a_senha_e_se_renova(self):
        cabecalhos = {}
        status, _ = pedir_dados(self.s, "consulta", CONSULTA, self.ana, cabecalhos_resposta=cabecalhos)
        self.assertEqual(status, 200)
        token = cabecalhos["X-Plandora-Sessao"]
        self.assertRegex(token, r"^[0-9a-f]{64}$")
        for _ in range(3):   # used every 2 s, a 4 s session stays open
            time.sleep(2)
            depois = {}
            status, r = pedir_evento(self.s, "FileList", {}, sessao(token), cabecalhos_resposta=depois)
            self.assertEqual(status, 200, r)
            self.assertNotIn("X-Plandora-Sessao", depois)
        self.assertNotIn(token, self.s.texto_log())

    def test_ana_e_bia(self):
        s = self.s
        _, r = pedir_dados(s, "aplicar", inserir("Clientes da Ana"), self.ana)
        id_ = r["ids"][0]
        self.assertEqual(enviar(s, self.ana, "ana.csv", b"id\r\n1\r\n", id_)[0], 200)
        self.assertEqual(enviar(s, self.bia, "bia.csv", b"id\r\n2\r\n3\r\n", id_)[0], 200)
        self.assertEqual(baixar(s, self.ana), (200, b"1\r\n"))
        self.assertEqual(baixar(s, self.bia), (200, b"2\r\n3\r\n"))
        self.assertEqual(arquivos(s, self.ana), ["ana.csv", "retorno.csv"])
        self.assertEqual(arquivos(s, self.bia), ["bia.csv", "retorno.csv"])
        self.assertEqual(baixar(s, self.bia, "ana.csv")[0], 404)
        status, r = pedir_dados(s, "aplicar", alterar(id_, CONFIGURACOES="0,0\r\n"), self.bia)
        self.assertEqual(status, 403)
        status, r = pedir_dados(s, "aplicar", inserir("CLIENTES DA ANA"), self.bia)
        self.assertEqual(status, 409)
        self.assertIn('Já existe um template chamado "Clientes da Ana"', r["erro"])
        self.assertEqual(pedir_dados(s, "aplicar", inserir("Cópia da Bia"), self.bia)[0], 200)
        self.assertEqual(pedir_dados(s, "aplicar", excluir(id_), self.ana)[0], 200)
        _, r = pedir_dados(s, "consulta", CONSULTA, self.bia)
        colunas = [c["nome"] for c in r["colunas"]]
        linhas = [dict(zip(colunas, l)) for l in r["linhas"]]
        self.assertNotIn(id_, [l["ID"] for l in linhas])
        copia = next(l for l in linhas if l["NOME"] == "Cópia da Bia")
        self.assertEqual(copia["DONO"], "Bia@Exemplo.com")
        self.assertGreater(copia["ALTERADO_EM"], 1.7e9)

    def test_dono_dado_pelo_operador(self):
        _, r = pedir_dados(self.s, "aplicar", inserir("passa para a bia"), self.ana)
        id_ = r["ids"][0]
        for args, status in [((str(id_), "ninguem@exemplo.com"), 1), (("999999", "Bia@Exemplo.com"), 1),
                             ((str(id_), "Bia@Exemplo.com"), 0)]:
            with self.subTest(args=args):
                self.assertEqual(self.s.comando("template", "dono", *args).returncode, status)
        self.assertEqual(pedir_dados(self.s, "aplicar", alterar(id_, FORMATO_SAIDA="SQL"), self.ana)[0], 403)
        self.assertEqual(pedir_dados(self.s, "aplicar", alterar(id_, FORMATO_SAIDA="SQL"), self.bia)[0], 200)

    def test_corpo_enorme_sem_credenciais_nao_e_lido(self):
        antes = pico_de_memoria(self.s.processo.pid)
        for porta, caminho in [(self.s.porta_dados, "/TServerMethodDM.RESTDWPoolerDB1/aplicar"),
                               (self.s.porta_eventos, "/eventos/SendReplicationFile?Arquivo=x&IdTemplate=1")]:
            with self.subTest(caminho=caminho):
                tamanho = 100 * 1024 * 1024
                conexao = socket.create_connection(("127.0.0.1", porta), timeout=5)
                inicio = time.monotonic()
                conexao.sendall(f"POST {caminho} HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
                                f"Content-Length: {tamanho}\r\n\r\n".encode())

                def despejar():
                    pedaco = b"\0" * (1024 * 1024)
                    try:
                        for _ in range(100):
                            conexao.sendall(pedaco)
                    except OSError:
                        pass
                linha = threading.Thread(target=despejar, daemon=True)
                linha.start()
                resposta = conexao.recv(4096)
                decorrido = time.monotonic() - inicio
                conexao.close()
                linha.join(10)
                self.assertTrue(resposta.startswith(b"HTTP/1.1 401"), resposta[:100])
                self.assertLess(decorrido, 1.0)
        self.assertLess(pico_de_memoria(self.s.processo.pid) - antes, 10 * 1024)


class Cadastros(unittest.TestCase):
    def test_limite_de_cadastros_por_endereco(self):
        s = Servidor(ambiente={"PLANDORA_CADASTROS_POR_HORA": "2"})
        try:
            senha = gerar_md5("x")
            respostas = [s.chamar(f"novo{i}@exemplo.com|{senha}|CADASTRO") for i in range(3)]
            self.assertEqual(respostas[:2], ["OK", "OK"])
            self.assertTrue(respostas[2].startswith("LIMITE|Muitos cadastros"), respostas[2])
            self.assertNotIn("novo2@exemplo.com", s.usuarios())
            self.assertEqual(s.chamar(f"novo0@exemplo.com|{senha}|CADASTRO").split("|")[0], "CADASTRADO")
        finally:
            s.parar()


if __name__ == "__main__":
    unittest.main()
