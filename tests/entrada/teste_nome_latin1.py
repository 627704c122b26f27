"""A file whose name was written in Latin-1 by an old system (not UTF-8) opens by that
name in plandora-lote: grade and converter, on the direct path and through the grid."""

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


if __name__ == "__main__":
    unittest.main()
