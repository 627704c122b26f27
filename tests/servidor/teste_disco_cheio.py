"""A full disk is the server's failure, told as such: with the store's folder, the
temporary folder or the outbox on a small tmpfs made by the test, an upload or a sign-up
gets a 5xx (or a SOAP Server fault) whose Portuguese text names the server's problem,
nothing is half-stored, and the server keeps serving. Skipped where mounting is not
allowed. A PostgreSQL database that stops is told the same way, and the server serves again
once it is back."""

import base64
import json
import os
import time
import subprocess
import tempfile
import unittest
import urllib.error
import urllib.request

from apoio import ClusterPostgres, Servidor, autorizacao, gerar_md5, pedir_dados, pedir_evento

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")
ENTRADA = b"id,nome\n1,Ana\n2,Rui\n"
GRANDE = b"id,nome\n" + b"".join(b"%d,nome numero %d\n" % (i, i) for i in range(200_000))


def montar(pasta, tamanho):
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={tamanho}", "tmpfs", pasta],
                       capture_output=True, text=True, timeout=30)
    if r.returncode != 0:
        raise unittest.SkipTest(f"não foi possível montar um tmpfs aqui: {r.stderr.strip()}")


def desmontar(pasta):
    subprocess.run(["umount", "-l", pasta], capture_output=True, timeout=30)


def encher(pasta):
    """Fills the file system of pasta, leaving no free block."""
    with open(os.path.join(pasta, "enchimento"), "wb") as f:
        try:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        except OSError:
            pass


def enviar(servidor, nome, conteudo, template=1):
    return pedir_evento(servidor, "SendReplicationFile", {"Arquivo": nome, "IdTemplate": template,
                                                          "FileSend": base64.b64encode(conteudo).decode()})


def enviar_bruto(servidor, nome, conteudo, template):
    """The raw form: parameters in the query string, the file as the body."""
    url = f"{servidor.url_eventos}/eventos/SendReplicationFile?Arquivo={nome}&IdTemplate={template}"
    pedido = urllib.request.Request(url, data=conteudo, method="POST", headers={
        "Content-Type": "application/octet-stream", "Authorization": autorizacao(servidor.conta_padrao())})
    try:
        with urllib.request.urlopen(pedido, timeout=60) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


def criar_template(servidor):
    """A stored template made from ENTRADA's layout, as the program makes it."""
    with tempfile.NamedTemporaryFile(suffix=".csv") as entrada:
        entrada.write(ENTRADA)
        entrada.flush()
        layout = subprocess.run([LOTE, "layout", entrada.name], capture_output=True, timeout=60)
    assert layout.returncode == 0, layout.stderr
    status, r = pedir_dados(servidor, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
        {"tipo": "inserir", "valores": {"NOME": "t", "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "SQL",
                                        "NOME_TABELA": "t", "SEPARADOR": "0", "DELIMITADOR": "1",
                                        "INSERIR_CAMPOS": "S", "CONFIGURACOES": layout.stdout.decode("utf-8")}}]})
    assert status == 200, r
    return r["ids"][0]


def listar(servidor):
    status, r = pedir_evento(servidor, "FileList", {})
    assert status == 200, r
    return r["result"]


def arquivos_deixados(pasta, espera=5.0):
    """The files under pasta but the server's folder lock, once the request that made
    them is over (its body goes a moment after the answer)."""
    limite = time.monotonic() + espera
    while True:
        deixados = [f for _, _, fs in os.walk(pasta) for f in fs if f != ".trava"]
        if not deixados or time.monotonic() > limite:
            return deixados
        time.sleep(0.05)

class DiscoCheio(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("montar um tmpfs pede root")
        self.montagem = tempfile.mkdtemp(prefix="plandora-tmpfs-")
        self.addCleanup(os.rmdir, self.montagem)

    def servidor(self, **kw):
        s = Servidor(**kw)
        self.addCleanup(s.parar)
        return s

    def test_pasta_temporaria_cheia(self):
        """The body fits in the temporary folder; the file decoded from it, or the result, does not."""
        montar(self.montagem, "1m")
        self.addCleanup(desmontar, self.montagem)
        s = self.servidor(ambiente={"TMPDIR": self.montagem})
        template = criar_template(s)
        self.assertEqual(enviar(s, "pequeno.csv", ENTRADA, template)[0], 200)
        antes = listar(s)
        medio = GRANDE[:GRANDE.index(b"\n", 480_000) + 1]
        casos = [("base64 decodificado", lambda: enviar(s, "medio.csv", medio, template)),
                 ("resultado", lambda: enviar_bruto(s, "medio.csv", medio[:700_000 - 700_000 % 16], template))]
        for caso, pedir in casos:
            with self.subTest(caso):
                status, r = pedir()
                self.assertEqual(status, 507, r)
                self.assertIn("pasta temporária do servidor", r["erro"])
                self.assertEqual(listar(s), antes, "nothing half-stored")
                self.assertEqual(arquivos_deixados(self.montagem), [], "no temporary file left")

    def test_pasta_do_armazem_cheia(self):
        montar(self.montagem, "3m")
        self.addCleanup(desmontar, self.montagem)
        s = self.servidor(pasta=self.montagem)
        template = criar_template(s)
        self.assertEqual(enviar(s, "pequeno.csv", ENTRADA, template)[0], 200)
        antes = listar(s)
        status, r = enviar(s, "grande.csv", GRANDE * 2, template)
        self.assertGreaterEqual(status, 500, r)
        self.assertIn("disco do servidor", r["erro"])
        self.assertEqual(listar(s), antes, "nothing half-stored")
        self.assertEqual(enviar(s, "pequeno.csv", ENTRADA, template)[0], 200, "the server goes on")

    def test_caixa_de_saida_cheia(self):
        pasta = tempfile.mkdtemp(prefix="plandora-servidor-")
        caixa = os.path.join(pasta, "caixa-de-saida")
        os.makedirs(caixa, mode=0o700)
        montar(caixa, "64k")
        try:
            encher(caixa)
            s = self.servidor(pasta=pasta)
        finally:
            self.addCleanup(desmontar, caixa)  # before the server's folder goes
        resposta = s.chamar(f"caio@exemplo.com|{gerar_md5('segredo')}|CADASTRO")
        self.assertEqual(resposta[0], "falha", resposta)
        self.assertIn("caixa de saída do servidor", resposta[1])
        self.assertEqual([n for n in os.listdir(caixa) if n.endswith(".eml")], [], "no empty .eml left")


class BancoFora(unittest.TestCase):
    def test_banco_parado_e_de_volta(self):
        pg = ClusterPostgres()
        self.addCleanup(pg.parar)
        s = Servidor(banco=pg.url)
        self.addCleanup(s.parar)
        template = criar_template(s)
        self.assertEqual(enviar(s, "pequeno.csv", ENTRADA, template)[0], 200)
        pg._rodar("pg_ctl", "-D", pg.dados, "-m", "fast", "-w", "stop")
        for nome, (status, r) in [("envio", enviar(s, "outro.csv", ENTRADA, template)),
                                  ("lista", pedir_evento(s, "FileList", {}))]:
            with self.subTest(nome):
                self.assertEqual(status, 503, r)
                self.assertIn("banco de dados do servidor", r["erro"])
        pg.iniciar("start")
        self.assertEqual(enviar(s, "outro.csv", ENTRADA, template)[0], 200)
        self.assertEqual(sorted(l.split("\t")[0] for l in listar(s).splitlines()),
                         ["outro.csv", "pequeno.csv", "retorno.csv"])


if __name__ == "__main__":
    unittest.main()
