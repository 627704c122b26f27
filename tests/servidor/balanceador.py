"""Several plandora-servidor processes on one PostgreSQL database behind HAProxy, set up
with the configuration in docs/ (its example addresses and ports replaced): for the tests
and the benchmarks."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from apoio import AQUI, SERVIDOR, esperar_porta, porta_livre

CONFIGURACAO = os.path.join(AQUI, "..", "..", "docs", "haproxy.cfg")
EXEMPLOS = ["10.0.0.11", "10.0.0.12"]
PORTAS_PADRAO = {"usuario": 8137, "dados": 8135, "eventos": 8136, "web": 8138}


def esperar_porta_em(ip, porta, processo, limite=15):
    fim = time.time() + limite
    while time.time() < fim:
        if processo.poll() is not None:
            raise RuntimeError("o processo terminou ao iniciar")
        try:
            with socket.create_connection((ip, porta), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nada respondeu em {ip}:{porta}")


def parar(processo):
    if processo.poll() is None:
        processo.send_signal(signal.SIGTERM)
        try:
            processo.wait(timeout=15)
        except subprocess.TimeoutExpired:
            processo.kill()
            processo.wait(timeout=10)


class Balanceador:
    """Two servers (on 127.0.0.2 and 127.0.0.3, all of 127/8 being loopback) and HAProxy on
    127.0.0.1; url(nome) is the proxy's address for the port nome (usuario, dados, eventos, web)."""

    def __init__(self, banco, opcoes=(), ambiente=None):
        if not shutil.which("haproxy"):
            raise RuntimeError("haproxy não está instalado (scripts/setup --testes o instala)")
        self.pasta = tempfile.mkdtemp(prefix="plandora-haproxy-")
        self.banco = banco
        self.processos, self.logs = [], []
        self.portas = {nome: porta_livre() for nome in PORTAS_PADRAO}
        self.frente = {nome: porta_livre() for nome in PORTAS_PADRAO}
        self.instancias = ["127.0.0.2", "127.0.0.3"]
        self.ambiente = dict(os.environ, **(ambiente or {}))
        try:
            self.servidores = [self._servidor(ip, i, opcoes) for i, ip in enumerate(self.instancias)]
            self.haproxy = self._haproxy()
        except BaseException:
            self.parar()
            raise

    def _log(self, nome):
        log = open(os.path.join(self.pasta, nome), "ab")
        self.logs.append(log)
        return log

    def _servidor(self, ip, i, opcoes):
        log = self._log(f"servidor{i}.log")
        processo = subprocess.Popen(
            [SERVIDOR, "--endereco", ip, "--dados", self.pasta_dados(i), "--banco", self.banco,
             "--porta-usuario", str(self.portas["usuario"]), "--porta-dados", str(self.portas["dados"]),
             "--porta-eventos", str(self.portas["eventos"]), "--porta-web", str(self.portas["web"]),
             "--url-publica", self.url("usuario"), *opcoes],
            stdout=log, stderr=log, env=self.ambiente)
        self.processos.append(processo)
        for porta in self.portas.values():
            esperar_porta_em(ip, porta, processo)
        return processo

    def pasta_dados(self, i):
        return os.path.join(self.pasta, f"servidor{i}")

    def configuracao(self):
        with open(CONFIGURACAO, encoding="utf-8") as f:
            texto = f.read()
        for nome, padrao in PORTAS_PADRAO.items():
            texto = texto.replace(f"bind :{padrao}\n", f"bind 127.0.0.1:{self.frente[nome]}\n")
            for exemplo, ip in zip(EXEMPLOS, self.instancias):
                texto = texto.replace(f"{exemplo}:{padrao}", f"{ip}:{self.portas[nome]}")
        linhas = [l for l in texto.splitlines() if not l.lstrip().startswith("#")]
        if any("10.0.0." in l or "bind :" in l for l in linhas):
            raise RuntimeError("docs/haproxy.cfg mudou: ajuste a troca de endereços")
        return texto

    def _haproxy(self):
        caminho = os.path.join(self.pasta, "haproxy.cfg")
        with open(caminho, "w", encoding="utf-8") as f:
            f.write(self.configuracao())
        verificado = subprocess.run(["haproxy", "-c", "-f", caminho], capture_output=True, text=True, timeout=30)
        if verificado.returncode != 0:
            raise RuntimeError(verificado.stdout + verificado.stderr)
        log = self._log("haproxy.log")
        processo = subprocess.Popen(["haproxy", "-db", "-f", caminho], stdout=log, stderr=log)
        self.processos.append(processo)
        for porta in self.frente.values():
            esperar_porta(porta, processo)
        return processo

    def url(self, nome):
        return f"http://127.0.0.1:{self.frente[nome]}"

    def parar(self):
        for processo in reversed(self.processos):
            parar(processo)
        for log in self.logs:
            log.close()
        shutil.rmtree(self.pasta, ignore_errors=True)
