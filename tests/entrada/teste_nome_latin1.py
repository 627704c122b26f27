"""A file whose name was written in Latin-1 by an old system (not UTF-8) opens by that
name in plandora-lote: grade and converter, on the direct path and through the grid; and
what converter writes, to such a name or into such a folder, is named by exactly the
bytes given, in every output format."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")


class TesteNomeLatin1(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.mkdtemp(prefix="plandora-nomes-").encode()
        self.addCleanup(shutil.rmtree, self.pasta, True)

    def gravar(self, nome, conteudo):
        caminho = os.path.join(self.pasta, nome)
        with open(caminho, "wb") as arquivo:
            arquivo.write(conteudo)
        return caminho

    def rodar(self, *args):
        r = subprocess.run([LOTE.encode(), *args], capture_output=True, timeout=60, check=False)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r.stdout

    def test_grade_e_converter(self):
        texto = self.gravar(b"n\xe3o.csv", "nome;cidade\nAna;São Paulo\n".encode())
        self.assertEqual([json.loads(l) for l in self.rodar(b"grade", texto).decode().splitlines()],
                         [["nome", "cidade"], ["Ana", "São Paulo"]])
        layout = self.rodar(b"layout", texto)
        arquivo_layout = self.gravar(b"layout.txt", layout)
        for opcoes in ([], [b"--layout", arquivo_layout]):  # through the grid, and straight from the text
            with self.subTest(opcoes=opcoes):
                saida = self.rodar(b"converter", texto, b"--saida", b"TEXT", b"--separador", b"|", *opcoes)
                self.assertEqual(saida, "Ana|São Paulo\r\n".encode("cp1252"))

    def test_planilha_e_sql(self):
        sql = self.gravar(b"cl\xe1usulas.sql", b"insert into t (a) values ('x');\n")
        self.assertEqual(self.rodar(b"grade", sql), b'["a"]\n["\'x\'"]\n')
        planilha = self.gravar(b"vazia\xe7\xe3o.xlsx", b"")
        r = subprocess.run([LOTE.encode(), b"grade", planilha], capture_output=True, timeout=60, check=False)
        self.assertEqual(r.returncode, 1)
        self.assertIn("não é uma pasta de trabalho do Excel (.xls ou .xlsx)", r.stderr.decode())


class TesteSaidaLatin1(unittest.TestCase):
    """converter -o NAME: the written name's bytes, read back from the folder's entries."""

    def setUp(self):
        self.raiz = tempfile.mkdtemp(prefix="plandora-saidas-").encode()
        self.addCleanup(shutil.rmtree, self.raiz, True)
        self.entrada = os.path.join(self.raiz, b"n\xe3o.csv")
        with open(self.entrada, "wb") as arquivo:
            arquivo.write("nome;cidade\nAna;São Paulo\n".encode())

    def converter(self, destino, *opcoes, status=0):
        r = subprocess.run([LOTE.encode(), b"converter", self.entrada, b"-o", destino, *opcoes],
                           capture_output=True, timeout=60, check=False)
        self.assertEqual(r.returncode, status, r.stderr.decode(errors="replace"))
        return r.stderr.decode()  # UTF-8: the odd bytes of a name are shown as U+FFFD

    def celulas(self, planilha):
        r = subprocess.run([LOTE.encode(), b"grade", planilha], capture_output=True, timeout=60, check=True)
        return [json.loads(linha) for linha in r.stdout.decode().splitlines()]

    def test_cada_formato_no_nome_e_na_pasta(self):
        layout = os.path.join(self.raiz, b"layout.txt")
        with open(layout, "wb") as arquivo:
            arquivo.write(subprocess.run([LOTE.encode(), b"layout", self.entrada], capture_output=True,
                                         timeout=60, check=True).stdout)
        texto = "Ana,São Paulo\r\n".encode("cp1252")
        sql = "INSERT INTO t (nome,cidade) VALUES ('Ana','São Paulo');\r\n".encode("cp1252")
        casos = [  # (--saida and options, name written, bytes expected or None for a workbook)
            ((b"TEXT",), b"sa\xedda.txt", texto),
            ((b"TEXT", b"--layout", layout), b"dire\xe7\xe3o.txt", texto),  # straight from the text
            ((b"SQL", b"--tabela", b"t", b"--delimitador", b"'"), b"inser\xe7\xf5es.sql", sql),
            ((b"SQL", b"--tabela", b"t", b"--delimitador", b"'", b"--layout", layout), b"dire\xe7\xe3o.sql", sql),
            ((b"EXCEL",), b"planilha\xe7.xls", None),
            ((b"EXCEL",), b"planilha\xe7.xlsx", None),
        ]
        for pasta in (self.raiz, os.path.join(self.raiz, b"sa\xeddas")):
            os.makedirs(pasta, exist_ok=True)
            for opcoes, nome, esperado in casos:
                with self.subTest(pasta=pasta, nome=nome, opcoes=opcoes):
                    antes = set(os.listdir(pasta))
                    mensagem = self.converter(os.path.join(pasta, nome), b"--saida", *opcoes)
                    self.assertIn(nome.decode("utf-8", "replace"), mensagem)
                    self.assertEqual(set(os.listdir(pasta)) - antes, {nome}, "one file, by exactly its bytes")
                    caminho = os.path.join(pasta, nome)
                    if esperado is None:
                        self.assertEqual(self.celulas(caminho)[-1], ["Ana", "São Paulo"])
                    else:
                        with open(caminho, "rb") as arquivo:
                            self.assertEqual(arquivo.read(), esperado)

    def test_pasta_de_trabalho_existente(self):
        # An .xls that exists under such a name is found: a sheet is added to it, or, with
        # --substituir, a new workbook takes its place with its permissions.
        pasta = os.path.join(self.raiz, b"relat\xf3rios")
        os.mkdir(pasta)
        planilha = os.path.join(pasta, b"m\xeas.xls")
        self.converter(planilha, b"--saida", b"EXCEL")
        os.chmod(planilha, 0o640)
        self.assertIn("planilha acrescentada à pasta de trabalho (Planilha2)",
                      self.converter(planilha, b"--saida", b"EXCEL"))
        self.assertIn("substituída por uma nova (Planilha1)",
                      self.converter(planilha, b"--saida", b"EXCEL", b"--substituir"))
        self.assertEqual(os.listdir(pasta), [b"m\xeas.xls"])
        self.assertEqual(os.stat(planilha).st_mode & 0o777, 0o640)

    def test_pasta_que_nao_existe(self):
        for opcoes, nome in [((b"TEXT",), b"a.txt"), ((b"EXCEL",), b"a.xls"), ((b"EXCEL",), b"a.xlsx")]:
            with self.subTest(nome=nome):
                mensagem = self.converter(os.path.join(self.raiz, b"faltando\xe7", nome), b"--saida", *opcoes,
                                          status=1)
                self.assertIn("faltando\ufffd", mensagem)
                self.assertIn("a pasta não existe", mensagem)
        self.assertEqual(os.listdir(self.raiz), [b"n\xe3o.csv"])


if __name__ == "__main__":
    unittest.main()
