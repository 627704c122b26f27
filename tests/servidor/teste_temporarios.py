"""The server's temporary files: what a killed server left behind is removed by the next
start, and a temporary folder that fills up during an upload is told as the server's
failure (5xx), with nothing stored."""

import fcntl
import glob
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

from apoio import Servidor, autorizacao, pedir_evento


def pastas_de_processo(tmp):
    return glob.glob(os.path.join(tmp, "plandora-servidor-*", "processo-*"))


def envio_cru(servidor, tamanho):
    """Sends a raw upload of `tamanho` bytes; returns the socket."""
    s = socket.create_connection(("127.0.0.1", servidor.porta_eventos), timeout=30)
    s.sendall((f"POST /eventos/SendReplicationFile?Arquivo=x.csv&IdTemplate=1 HTTP/1.1\r\nHost: x\r\n"
               f"Authorization: {autorizacao(servidor.conta_padrao())}\r\n"
               f"Content-Type: application/octet-stream\r\nContent-Length: {tamanho}\r\n\r\n").encode())
    s.sendall(b"x" * tamanho)
    return s


class Temporarios(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="plandora-tmp-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_o_que_um_servidor_morto_deixou_sai_no_inicio_do_proximo(self):
        s = Servidor(ambiente={"TMPDIR": self.tmp})
        self.addCleanup(s.parar)
        deixadas = pastas_de_processo(self.tmp)
        self.assertEqual(len(deixadas), 1)
        # A file being processed when the server died (they have names only then).
        with open(os.path.join(deixadas[0], "envio.csv"), "wb") as f:
            f.write(b"x" * 100_000)
        # The folder of another server that is still running (it holds its lock).
        viva = os.path.join(os.path.dirname(deixadas[0]), "processo-1-vivo")
        os.mkdir(viva, 0o700)
        trava = open(os.path.join(viva, ".trava"), "w")
        self.addCleanup(trava.close)
        fcntl.flock(trava, fcntl.LOCK_EX)
        os.kill(s.processo.pid, signal.SIGKILL)
        s.processo.wait(10)

        outro = Servidor(ambiente={"TMPDIR": self.tmp}, pasta=s.pasta)
        self.addCleanup(outro.parar_processo)
        agora = pastas_de_processo(self.tmp)
        self.assertNotIn(deixadas[0], agora)
        self.assertIn(viva, agora)
        self.assertEqual(len(agora), 2)
        outro.parar_processo()
        self.assertEqual(pastas_de_processo(self.tmp), [viva], "a parada limpa a própria pasta")

    def test_pasta_temporaria_cheia_e_falha_do_servidor(self):
        pequena = os.path.join(self.tmp, "pequena")
        os.mkdir(pequena)
        montagem = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", pequena],
                                  capture_output=True, text=True)
        if montagem.returncode != 0:
            self.skipTest(f"não foi possível montar um tmpfs: {montagem.stderr.strip()}")
        self.addCleanup(subprocess.run, ["umount", "-l", pequena])
        s = Servidor(ambiente={"TMPDIR": pequena})
        self.addCleanup(s.parar)
        with envio_cru(s, 1_000_000) as conexao:
            resposta = conexao.recv(65536)
        self.assertTrue(resposta.startswith(b"HTTP/1.1 507"), resposta[:200])
        self.assertIn("não conseguiu guardar".encode(), resposta)
        status, r = pedir_evento(s, "FileList", {})
        self.assertEqual((status, r["result"]), (200, ""), "nada foi gravado")
        self.assertTrue(s.vivo())


if __name__ == "__main__":
    unittest.main()
