"""Scripts as the dump tools write them (sqlite3 .dump, pg_dump --inserts and
--column-inserts, mysqldump), read into the grid by plandora-lote and converted back to
SQL INSERT statements: the same rows and the same NULLs come out."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "servidor"))
from apoio import ClusterPostgres  # noqa: E402  the tests' throw-away PostgreSQL cluster

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")
FIXTURES = os.path.join(AQUI, "..", "fixtures", "sql")
COLUNAS = ["id", "nome", "cidade", "obs"]

# A quote, a comma, double quotes, NULL beside the text 'NULL', an empty text, accents.
LINHAS = [
    (1, "Ana", "São Paulo", None),
    (2, "O'Brien", "Rio, RJ", "linha1\nlinha2"),
    (3, 'diz "oi"', None, "tab\tali"),
    (4, "", "NULL", "barra \\ fim; (x)"),
]
# sqlite3 .dump writes a value with a line break as replace('…\n…','\n',char(10)), an
# expression rather than a value: its rows keep to one line.
LINHAS_SQLITE = [linha if linha[0] != 2 else (2, "O'Brien", "Rio, RJ", "linha1 linha2") for linha in LINHAS]


def celula(valor):
    """A value as the grid holds it: numbers and NULL bare, text in its single quotes."""
    if valor is None:
        return "NULL"
    if isinstance(valor, int):
        return str(valor)
    return "'" + valor + "'"


def rodar(*args):
    return subprocess.run([LOTE, *args], capture_output=True, timeout=60, check=False)


class TesteDespejos(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pasta = tempfile.mkdtemp(prefix="plandora-despejos-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pasta, ignore_errors=True)

    def conferir(self, script, linhas, nomes=COLUNAS):
        """The grid holds the names and the rows; the SQL made from it loads them again."""
        grade = rodar("grade", script, "--formato", "SQL")
        self.assertEqual(grade.returncode, 0, grade.stderr.decode())
        self.assertEqual(grade.stderr, b"")
        obtidas = [json.loads(l) for l in grade.stdout.decode().splitlines()]
        self.assertEqual(obtidas[0], nomes)
        self.assertEqual(obtidas[1:], [[celula(v) for v in linha] for linha in linhas])

        saida = os.path.join(self.pasta, "de_volta.sql")
        conversao = rodar("converter", script, "--saida", "SQL", "--tabela", "t", "--delimitador", "'",
                          "--incluir-campos", "-o", saida)
        self.assertEqual(conversao.returncode, 0, conversao.stderr.decode())
        with open(saida, "rb") as arquivo:
            bytes_saida = arquivo.read()
        texto = bytes_saida[3:].decode("utf-8") if bytes_saida.startswith(b"\xef\xbb\xbf") \
            else bytes_saida.decode("cp1252")
        self.assertNotIn(f"VALUES ('{nomes[0]}'", texto)  # the names are no record
        banco = sqlite3.connect(":memory:")
        banco.execute(f"CREATE TABLE t ({', '.join(n + (' INTEGER' if n == 'id' else ' TEXT') for n in nomes)})")
        banco.executescript(texto)
        self.assertEqual(banco.execute("SELECT * FROM t ORDER BY id").fetchall(), linhas)

    def test_sqlite3_dump(self):
        banco = os.path.join(self.pasta, "origem.db")
        with sqlite3.connect(banco) as con:
            con.execute("CREATE TABLE clientes (id INTEGER PRIMARY KEY, nome TEXT, cidade TEXT, obs TEXT)")
            con.executemany("INSERT INTO clientes VALUES (?, ?, ?, ?)", LINHAS_SQLITE)
        despejo = subprocess.run(["sqlite3", banco, ".dump"], capture_output=True, timeout=60, check=True)
        script = os.path.join(self.pasta, "sqlite.sql")
        with open(script, "wb") as arquivo:
            arquivo.write(despejo.stdout)
        self.assertIn(b"INSERT INTO clientes VALUES(1,", despejo.stdout)  # no column list
        self.conferir(script, LINHAS_SQLITE)

    def test_pg_dump(self):
        cluster = ClusterPostgres()
        try:
            psql = [os.path.join(cluster.bin, "psql"), "-h", "127.0.0.1", "-p", str(cluster.porta), "-U", "plandora",
                    "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-q"]
            valores = ", ".join(
                "(" + ", ".join("NULL" if v is None else str(v) if isinstance(v, int) else "'" + v.replace("'", "''")
                                + "'" for v in linha) + ")" for linha in LINHAS)
            subprocess.run(psql + ["-c", "CREATE TABLE clientes (id integer PRIMARY KEY, nome text, cidade text, "
                                         f"obs text); INSERT INTO clientes VALUES {valores};"],
                           check=True, capture_output=True, timeout=60)
            for opcao in ("--inserts", "--column-inserts"):
                with self.subTest(opcao=opcao):
                    despejo = subprocess.run(
                        [os.path.join(cluster.bin, "pg_dump"), "-h", "127.0.0.1", "-p", str(cluster.porta), "-U",
                         "plandora", "-t", "clientes", opcao, "postgres"],
                        capture_output=True, timeout=60, check=True)
                    script = os.path.join(self.pasta, f"pg{opcao}.sql")
                    with open(script, "wb") as arquivo:
                        arquivo.write(despejo.stdout)
                    self.conferir(script, LINHAS)
        finally:
            cluster.parar()

    def test_mysqldump(self):
        self.conferir(os.path.join(FIXTURES, "mysqldump_clientes.sql"), LINHAS)


if __name__ == "__main__":
    unittest.main()
