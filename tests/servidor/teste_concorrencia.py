"""Requests at the same moment on one store (SQLite, or a real PostgreSQL cluster with
PLANDORA_TESTE_BANCO=postgresql): parallel uploads by one user and by several, parallel
saves of one template name, instances started together on an empty database. Nothing
fails, nothing is stored twice, and every result is the bytes plandora-lote converter
--template makes."""

import base64
import os
import subprocess
import tempfile
import threading
import unittest

from apoio import CasoComServidor, ClusterPostgres, Servidor, gerar_md5, pedir_dados, pedir_evento

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")
ENTRADA = "id,nome,valor\n1,Ana,\"1,5\"\n2,José,30\n3,Rui,7\n".encode("utf-8")
LAYOUT_SQL = {"NOME": "paralelo", "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "SQL", "NOME_TABELA": "clientes",
              "SEPARADOR": "0", "DELIMITADOR": "1", "INSERIR_CAMPOS": "S"}


def em_paralelo(funcoes):
    """Runs every function on its own thread, started together; their results in order."""
    barreira = threading.Barrier(len(funcoes))
    resultados = [None] * len(funcoes)

    def rodar(i, f):
        barreira.wait(timeout=30)
        try:
            resultados[i] = f()
        except Exception as e:  # told in the result, so that the test says which one failed
            resultados[i] = e

    linhas = [threading.Thread(target=rodar, args=(i, f)) for i, f in enumerate(funcoes)]
    for linha in linhas:
        linha.start()
    for linha in linhas:
        linha.join(timeout=180)
    return resultados


def enviar(servidor, credenciais, nome, conteudo, template):
    return pedir_evento(servidor, "SendReplicationFile", {"Arquivo": nome, "IdTemplate": template,
                                                          "FileSend": base64.b64encode(conteudo).decode()},
                        credenciais=credenciais)


def baixar(servidor, credenciais, nome):
    status, r = pedir_evento(servidor, "DownloadFile", {"Arquivo": nome}, credenciais=credenciais)
    return base64.b64decode(r["Result"]) if status == 200 else (status, r)


def listar(servidor, credenciais):
    status, r = pedir_evento(servidor, "FileList", {}, credenciais=credenciais)
    assert status == 200, r
    return [linha.split("\t")[0] for linha in r["result"].splitlines()]


def inserir_template(servidor, credenciais, valores):
    return pedir_dados(servidor, "aplicar", {"tabela": "template", "chave": "ID",
                                             "alteracoes": [{"tipo": "inserir", "valores": valores}]},
                       credenciais=credenciais)


class Concorrencia(CasoComServidor):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pasta = tempfile.TemporaryDirectory()
        cls.contas = [cls.servidor.criar_conta(f"pessoa{i}@plandora.test", f"senha {i}") for i in range(4)]
        entrada = os.path.join(cls.pasta.name, "clientes.csv")
        with open(entrada, "wb") as f:
            f.write(ENTRADA)
        ambiente = dict(os.environ, PLANDORA_DADOS_URL=cls.servidor.url_dados,
                        PLANDORA_EVENTOS_URL=cls.servidor.url_eventos,
                        PLANDORA_EMAIL="pessoa0@plandora.test", PLANDORA_SENHA="senha 0")
        layout = subprocess.run([LOTE, "layout", entrada], capture_output=True, env=ambiente, timeout=60)
        assert layout.returncode == 0, layout.stderr
        status, r = inserir_template(cls.servidor, cls.contas[0],
                                     {**LAYOUT_SQL, "CONFIGURACOES": layout.stdout.decode("utf-8")})
        assert status == 200, r
        cls.id = r["ids"][0]
        cls.ambiente = ambiente
        cls.esperado = cls.converter(ENTRADA)

    @classmethod
    def converter(cls, conteudo):
        """What plandora-lote converter --template makes of conteudo."""
        entrada = os.path.join(cls.pasta.name, "entrada.csv")
        with open(entrada, "wb") as f:
            f.write(conteudo)
        local = subprocess.run([LOTE, "converter", entrada, "--template", str(cls.id)], capture_output=True,
                               env=cls.ambiente, timeout=60)
        assert local.returncode == 0, local.stderr
        return local.stdout

    @classmethod
    def tearDownClass(cls):
        cls.pasta.cleanup()
        super().tearDownClass()

    def test_envios_paralelos(self):
        """Per case, (account, file name) of each upload, all sent at the same moment."""
        casos = [
            ("um usuário, o mesmo nome", [(0, "mesmo.csv")] * 8),
            ("um usuário, nomes diferentes", [(1, f"arquivo{i}.csv") for i in range(8)]),
            ("vários usuários", [(c, f"de{c}_{i}.csv") for c in range(4) for i in range(2)]),
        ]
        for caso, envios in casos:
            with self.subTest(caso):
                # Each upload's bytes differ, so that a file mixed from two is seen.
                conteudos = [ENTRADA + f"{9 + i},Extra{i},{i}\n".encode() for i in range(len(envios))]
                resultados = em_paralelo([
                    (lambda c=c, n=n, b=b: enviar(self.servidor, self.contas[c], n, b, self.id))
                    for (c, n), b in zip(envios, conteudos)])
                for resultado in resultados:
                    self.assertEqual(resultado[0], 200, resultado)
                for c in sorted({c for c, _ in envios}):
                    nomes = listar(self.servidor, self.contas[c])
                    self.assertEqual(len(nomes), len(set(nomes)), "no name stored twice")
                    # The result of whichever of the user's uploads came last, whole.
                    seus = [self.converter(b) for (dono, _), b in zip(envios, conteudos) if dono == c]
                    self.assertIn(baixar(self.servidor, self.contas[c], "retorno.csv"), seus)
                    for (dono, nome), conteudo in zip(envios, conteudos):
                        if dono == c and envios.count((dono, nome)) == 1:
                            self.assertEqual(baixar(self.servidor, self.contas[c], nome), conteudo)
                if caso == "um usuário, o mesmo nome":
                    self.assertIn(baixar(self.servidor, self.contas[0], "mesmo.csv"), conteudos,
                                  "one whole upload, never a mix")

    def test_resultado_igual_ao_converter(self):
        resultados = em_paralelo([(lambda c=c: enviar(self.servidor, self.contas[c], "clientes.csv", ENTRADA, self.id))
                                  for c in range(4)])
        self.assertEqual([r[0] for r in resultados], [200] * 4, resultados)
        for c in range(4):
            self.assertEqual(baixar(self.servidor, self.contas[c], "retorno.csv"), self.esperado)

    def test_cadastros_paralelos_do_mesmo_email(self):
        senha = gerar_md5("outra senha")
        respostas = em_paralelo([lambda: self.servidor.chamar(f"mesmo@plandora.test|{senha}|CADASTRO")] * 6)
        self.assertEqual(sorted(r if r == "OK" else r.split("|")[0] for r in respostas),
                         ["CADASTRADO"] * 5 + ["OK"], respostas)

    def test_mesmo_nome_de_template_salvo_em_paralelo(self):
        resultados = em_paralelo([
            (lambda c=c: inserir_template(self.servidor, self.contas[c % 4],
                                          {**LAYOUT_SQL, "NOME": "Duplo" if c % 2 else "DUPLO", "CONFIGURACOES": ""}))
            for c in range(8)])
        status = sorted(r[0] for r in resultados)
        self.assertEqual(status, [200] + [409] * 7, resultados)
        for s, r in resultados:
            if s == 409:
                self.assertIn('Já existe um template chamado', r["erro"])
        status, r = pedir_dados(self.servidor, "consulta", {"sql": "select * from template"},
                                credenciais=self.contas[0])
        nomes = [linha[3].lower() for linha in r["linhas"] if linha[3]]
        self.assertEqual(nomes.count("duplo"), 1)


class InstanciasJuntas(unittest.TestCase):
    def test_duas_instancias_num_banco_vazio(self):
        pg = ClusterPostgres() if os.environ.get("PLANDORA_TESTE_BANCO") == "postgresql" else None
        try:
            for rodada in range(5):
                with self.subTest(rodada=rodada):
                    self.iniciar_juntas(pg, rodada)
        finally:
            if pg:
                pg.parar()

    def iniciar_juntas(self, pg, rodada):
        pasta = tempfile.mkdtemp(prefix="plandora-juntas-")
        banco = None
        if pg:
            subprocess.run(pg.como + [os.path.join(pg.bin, "createdb"), "-h", "127.0.0.1", "-p", str(pg.porta),
                                      "-U", "plandora", f"juntas{rodada}"], check=True, timeout=60, cwd=pg.pasta)
            banco = pg.url.rsplit("/", 1)[0] + f"/juntas{rodada}"
        # SQLite: both on one data folder; PostgreSQL: one database, each its own folder.
        pastas = [pasta, pasta] if not pg else [pasta, tempfile.mkdtemp(prefix="plandora-juntas-")]
        servidores = em_paralelo([lambda p=p: Servidor(banco=banco, pasta=p) for p in pastas])
        try:
            for s in servidores:
                self.assertIsInstance(s, Servidor, s)
            # Each serves; an account made on one is seen by the other.
            credenciais = servidores[0].criar_conta("juntas@plandora.test", "senha")
            status, r = inserir_template(servidores[1], credenciais, {**LAYOUT_SQL, "CONFIGURACOES": ""})
            self.assertEqual(status, 200, r)
            r = servidores[0].comando("--verificar")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        finally:
            for s in servidores:
                if isinstance(s, Servidor):
                    s.parar_processo()
            for p in set(pastas):
                subprocess.run(["rm", "-rf", p], check=False)


if __name__ == "__main__":
    unittest.main()
