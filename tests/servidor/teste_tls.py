"""The server over TLS with a throw-away authority made by openssl: PHP's SoapClient, zeep,
plandora-lote (the program's own Qt clients) and Python's ssl all verify it; a certificate
from another authority is refused with a message naming the address; without TLS the
server will not listen beyond loopback."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from apoio import AQUI, SERVIDOR, CONTA_PADRAO, Servidor, gerar_md5, pedir_dados, ultimo_link

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")


def openssl(*args, pasta):
    subprocess.run(["openssl", *args], cwd=pasta, check=True, capture_output=True, timeout=60)


def autoridade(pasta, nome):
    """A CA (nome.pem) and a certificate it signed for localhost and 127.0.0.1 (nome-servidor.pem/.key)."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", f"/CN={nome}",
            "-keyout", f"{nome}.key", "-out", f"{nome}.pem", pasta=pasta)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
            "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
            "-keyout", f"{nome}-servidor.key", "-out", f"{nome}-servidor.csr", pasta=pasta)
    openssl("x509", "-req", "-in", f"{nome}-servidor.csr", "-CA", f"{nome}.pem", "-CAkey", f"{nome}.key",
            "-CAcreateserial", "-days", "2", "-copy_extensions", "copy", "-out", f"{nome}-servidor.pem", pasta=pasta)
    return [os.path.join(pasta, f) for f in (f"{nome}.pem", f"{nome}-servidor.pem", f"{nome}-servidor.key")]


class Tls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pasta = tempfile.mkdtemp(prefix="plandora-tls-")
        cls.ca, certificado, chave = autoridade(cls.pasta, "ca")
        cls.outra, _, _ = autoridade(cls.pasta, "outra")
        cls.s = Servidor(opcoes=["--certificado", certificado, "--chave", chave], ca=cls.ca)
        cls.s.conta_padrao()

    @classmethod
    def tearDownClass(cls):
        cls.s.parar()

    def lote(self, *args, ca=None):
        env = dict(os.environ, PLANDORA_DADOS_URL=self.s.url_dados, PLANDORA_EVENTOS_URL=self.s.url_eventos,
                   PLANDORA_USUARIO_URL=self.s.url, PLANDORA_EMAIL=CONTA_PADRAO[0], PLANDORA_SENHA=CONTA_PADRAO[1],
                   PLANDORA_CA=ca or self.ca)
        return subprocess.run([LOTE, *args], capture_output=True, text=True, env=env, timeout=60)

    def test_clientes_conferem_o_certificado(self):
        consulta = f"{gerar_md5(CONTA_PADRAO[0])}|{gerar_md5(CONTA_PADRAO[1])}|CONSULTA"
        clientes = {
            "php": ["php", "-d", f"openssl.cafile={self.ca}", os.path.join(AQUI, "cliente_soap.php"), "sem-wsdl",
                    self.s.url, consulta],
            "zeep": [sys.executable, os.path.join(AQUI, "cliente_zeep.py"), self.s.url + "?wsdl", consulta],
        }
        for nome, cmd in clientes.items():
            with self.subTest(cliente=nome):
                r = subprocess.run(cmd, capture_output=True, text=True, timeout=60,
                                   env=dict(os.environ, REQUESTS_CA_BUNDLE=self.ca))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(json.loads(r.stdout), {"resposta": "OK"})
        with self.subTest(cliente="plandora-lote conta"):
            r = self.lote("conta", "consultar")
            self.assertEqual((r.returncode, r.stdout), (0, "OK\n"), r.stderr)
        with self.subTest(cliente="plandora-lote template e arquivos"):
            r = self.lote("template", "listar")
            self.assertEqual(r.returncode, 0, r.stderr)
            r = self.lote("arquivos")
            self.assertEqual(r.returncode, 0, r.stderr)
        with self.subTest(cliente="link de ativação"):
            self.s.chamar(f"novo@exemplo.com|{gerar_md5('x')}|CADASTRO")
            link = ultimo_link(self.s.pasta, "novo@exemplo.com")
            self.assertTrue(link.startswith("https://"), link)
            self.assertEqual(self.s.get(link)[0], 200)

    def test_certificado_de_outra_autoridade_e_recusado(self):
        for args, endereco in [(("template", "listar"), self.s.url_dados), (("arquivos",), self.s.url_eventos),
                               (("conta", "consultar"), "localhost")]:
            with self.subTest(args=args):
                r = self.lote(*args, ca=self.outra)
                self.assertEqual(r.returncode, 3, "no trusted connection: the server's or network's failure")
                self.assertIn("não é confiável", r.stderr)
                self.assertIn(endereco, r.stderr)
        self.assertEqual(pedir_dados(self.s, "consulta", {"sql": "select * from template"})[0], 200)

    def test_sem_tls_so_no_proprio_computador(self):
        for endereco in ("0.0.0.0", "::"):
            with self.subTest(endereco=endereco):
                r = subprocess.run([SERVIDOR, "--dados", self.pasta, "--endereco", endereco], capture_output=True,
                                   text=True, timeout=30)
                self.assertEqual(r.returncode, 2)
                self.assertIn("Sem TLS o servidor só escuta no próprio computador", r.stderr)
        s = Servidor(opcoes=["--endereco", "0.0.0.0", "--sem-tls"])
        try:
            # The ports answer a moment before the start-up lines are written.
            fim = time.time() + 10
            while "AVISO: sem TLS em 0.0.0.0" not in s.texto_log() and time.time() < fim:
                time.sleep(0.05)
            self.assertIn("AVISO: sem TLS em 0.0.0.0", s.texto_log())
        finally:
            s.parar()


if __name__ == "__main__":
    unittest.main()
