"""Helpers of the server tests: real plandora-servidor processes on free loopback ports,
raw SOAP calls, the outbox, and a throw-away PostgreSQL cluster."""

import base64
import glob
import json
import hashlib
import os
import re
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from xml.etree import ElementTree
from xml.sax.saxutils import escape

SERVIDOR = os.environ.get("PLANDORA_SERVIDOR", "plandora-servidor")
CAMINHO = "/vorazuru/multi/plandora/serverUsuario.php"
AQUI = os.path.dirname(os.path.abspath(__file__))


def gerar_md5(texto):
    """The client's digest: each UTF-16 code unit hashed as one byte, "?" above ASCII."""
    unidades = texto.encode("utf-16-le")
    bytes_ = bytearray()
    for i in range(0, len(unidades), 2):
        u = unidades[i] | unidades[i + 1] << 8
        bytes_.append(u if u < 128 else ord("?"))
    return hashlib.md5(bytes(bytes_)).hexdigest()


_portas_dadas = set()


def porta_livre():
    """A free loopback port, never one handed out before in this process: the server refuses
    to start when two of its services are given one port, and a port can come back from the
    system twice."""
    while True:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            porta = s.getsockname()[1]
        if porta not in _portas_dadas:
            _portas_dadas.add(porta)
            return porta


def esperar_porta(porta, processo=None, limite=15):
    fim = time.time() + limite
    while time.time() < fim:
        if processo is not None and processo.poll() is not None:
            raise RuntimeError("o servidor terminou ao iniciar")
        try:
            with socket.create_connection(("127.0.0.1", porta), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nada respondeu na porta {porta}")


class Servidor:
    """plandora-servidor on a free port with its own data folder; stopped by its pid."""

    def __init__(self, banco=None, ambiente=None, pasta=None, opcoes=(), ca=None):
        """ca: the PEM of the authority that signed the certificate given in opcoes (then
        every port is called over HTTPS)."""
        self.pasta = pasta or tempfile.mkdtemp(prefix="plandora-servidor-")
        self.contexto = ssl.create_default_context(cafile=ca) if ca else None
        esquema = "https" if ca else "http"
        self.banco = banco
        self.log = os.path.join(self.pasta, "servidor.log")
        env = dict(os.environ, **(ambiente or {}))
        # A free port can be taken by another test between its choice and the server's
        # start, and the server then refuses it: it starts again on other ports.
        for tentativa in range(3):
            self.porta = porta_livre()
            self.porta_dados = porta_livre()
            self.porta_eventos = porta_livre()
            self.porta_web = porta_livre()
            inicio_log = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            with open(self.log, "ab") as log:
                self.processo = subprocess.Popen(
                    [SERVIDOR, "--porta-usuario", str(self.porta), "--porta-dados", str(self.porta_dados),
                     "--porta-eventos", str(self.porta_eventos), "--porta-web", str(self.porta_web), *opcoes]
                    + self.opcoes_armazem(),
                    stdout=log, stderr=log, env=env)
            try:
                esperar_porta(self.porta, self.processo)
                esperar_porta(self.porta_dados, self.processo)
                esperar_porta(self.porta_eventos, self.processo)
                esperar_porta(self.porta_web, self.processo)
                break
            except RuntimeError as e:
                self.parar_processo()
                with open(self.log, "rb") as f:
                    f.seek(inicio_log)
                    recusada = "não foi possível escutar" in f.read().decode("utf-8", "replace")
                if tentativa < 2 and recusada:
                    continue
                raise RuntimeError(f"{e}: {self.texto_log()}") from None
        self.url_dados = f"{esquema}://127.0.0.1:{self.porta_dados}"
        self.url_eventos = f"{esquema}://127.0.0.1:{self.porta_eventos}"
        self.url_web = f"{esquema}://localhost:{self.porta_web}"
        self.url = f"{esquema}://localhost:{self.porta}{CAMINHO}"

    def opcoes_armazem(self):
        opcoes = ["--dados", self.pasta]
        return opcoes + (["--banco", self.banco] if self.banco else [])

    def comando(self, *args):
        return subprocess.run([SERVIDOR, *self.opcoes_armazem(), *args], capture_output=True,
                              text=True, timeout=30)

    def usuarios(self):
        """{e-mail: (state, runs)} from the operator command."""
        r = self.comando("usuarios")
        assert r.returncode == 0, r.stderr
        contas = {}
        for linha in r.stdout.splitlines()[1:]:
            email, estado, _, movimentos = linha.split("\t")
            contas[email] = (estado, int(movimentos))
        return contas

    def vivo(self):
        return self.processo.poll() is None

    def texto_log(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read()

    def parar(self):
        self.parar_processo()
        shutil.rmtree(self.pasta, ignore_errors=True)

    def parar_processo(self):
        if self.processo.poll() is None:
            os.kill(self.processo.pid, 15)
            try:
                self.processo.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.processo.pid, 9)
                self.processo.wait(timeout=10)
        # 86: a sanitizer's report (in the sanitized build), leaks found at exit included.
        assert self.processo.returncode != 86, self.texto_log()

    # --- calls --------------------------------------------------------------------

    def post(self, corpo, cabecalhos=None):
        """(HTTP status, body) of a raw POST to the endpoint."""
        pedido = urllib.request.Request(self.url, data=corpo, method="POST", headers={
            "Content-Type": "text/xml; charset=utf-8", "SOAPAction": f'"{self.url}#getUser"',
            **(cabecalhos or {})})
        try:
            with urllib.request.urlopen(pedido, timeout=30, context=self.contexto) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def get(self, url):
        try:
            with urllib.request.urlopen(url, timeout=30, context=self.contexto) as r:
                return r.status, r.read().decode("utf-8")
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode("utf-8")

    def chamar(self, texto):
        """Reply text of getUser, or ("falha", faultstring)."""
        status, corpo = self.post(envelope(self.url, texto))
        return ler_resposta(corpo)


    # --- accounts -------------------------------------------------------------------

    def criar_conta(self, email, senha, ativar=True):
        """A new account (signed up as the program does, activated by the operator's
        command); returns its credentials for the data and event ports."""
        resposta = self.chamar(f"{email}|{gerar_md5(senha)}|CADASTRO")
        assert resposta == "OK", resposta
        if ativar:
            r = self.comando("ativar", email)
            assert r.returncode == 0, r.stderr
        return credenciais(email, senha)

    def conta_padrao(self):
        """The account the tests use when they name none, made on first use."""
        if getattr(self, "_conta_padrao", None) is None:
            self._conta_padrao = self.criar_conta(*CONTA_PADRAO)
        return self._conta_padrao


CONTA_PADRAO = ("teste@plandora.test", "senha de teste")
PADRAO = object()  # the server's default account


def credenciais(email, senha):
    """What a client proves on the data and event ports: the e-mail as typed and the MD5
    of the password."""
    return ("Basic", email, gerar_md5(senha))


def sessao(token):
    return ("Bearer", token)


def autorizacao(credenciais_):
    if credenciais_[0] == "Bearer":
        return f"Bearer {credenciais_[1]}"
    par = base64.b64encode(f"{credenciais_[1]}:{credenciais_[2]}".encode()).decode()
    return f"Basic {par}"


def _pedir_json(url, corpo, credenciais_, cabecalhos_resposta=None, contexto=None):
    """(HTTP status, answer object) of a POST to the data or event port; corpo is an object
    or bytes. cabecalhos_resposta, a dict, takes the answer's headers."""
    dados = corpo if isinstance(corpo, bytes) else json.dumps(corpo).encode("utf-8")
    cabecalhos = {"Content-Type": "application/json; charset=utf-8"}
    if credenciais_:
        cabecalhos["Authorization"] = autorizacao(credenciais_)
    pedido = urllib.request.Request(url, data=dados, method="POST", headers=cabecalhos)
    try:
        with urllib.request.urlopen(pedido, timeout=120, context=contexto) as r:
            if cabecalhos_resposta is not None:
                cabecalhos_resposta.update(r.headers.items())
            return r.status, json.loads(r.read().decode("utf-8"))
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read().decode("utf-8"))


def pedir_dados(servidor, operacao, corpo, credenciais=PADRAO, **kw):
    """A data-service request (see _pedir_json), as the server's default account unless told."""
    if credenciais is PADRAO:
        credenciais = servidor.conta_padrao()
    return _pedir_json(f"{servidor.url_dados}/TServerMethodDM.RESTDWPoolerDB1/{operacao}", corpo, credenciais,
                       contexto=servidor.contexto, **kw)


def pedir_evento(servidor, evento, corpo, credenciais=PADRAO, **kw):
    """An event-service request (see _pedir_json), as the server's default account unless told."""
    if credenciais is PADRAO:
        credenciais = servidor.conta_padrao()
    return _pedir_json(f"{servidor.url_eventos}/eventos/{evento}", corpo, credenciais,
                       contexto=servidor.contexto, **kw)


def envelope(ns, texto):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
        f' xmlns:ns1="{escape(ns)}" xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
        ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
        ' SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">'
        '<SOAP-ENV:Body><ns1:getUser>'
        f'<dadosEnviados xsi:type="xsd:string">{escape(texto)}</dadosEnviados>'
        '</ns1:getUser></SOAP-ENV:Body></SOAP-ENV:Envelope>').encode("utf-8")


def ler_resposta(corpo):
    raiz = ElementTree.fromstring(corpo)
    corpo_soap = raiz.find("{http://schemas.xmlsoap.org/soap/envelope/}Body")
    primeiro = list(corpo_soap)[0]
    if primeiro.tag.endswith("Fault"):
        return ("falha", primeiro.findtext("faultstring"))
    return list(primeiro)[0].text or ""


def ultimo_link(pasta, email):
    """The activation link of the newest outbox message to `email`."""
    caixa = os.path.join(pasta, "caixa-de-saida")
    mensagens = sorted(glob.glob(os.path.join(caixa, "*.eml")), key=os.path.getmtime)
    for caminho in reversed(mensagens):
        with open(caminho, encoding="utf-8") as f:
            texto = f.read()
        if f"To: <{email}>" in texto:
            return re.search(r"https?://\S+/ativar\?codigo=[0-9a-f]+", texto).group(0)
    raise AssertionError(f"nenhum e-mail para {email} em {caixa}")


class ClusterPostgres:
    """A PostgreSQL cluster in a temporary folder, run as an unprivileged user."""

    def __init__(self):
        binarios = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        initdb = binarios[-1] if binarios else shutil.which("initdb")
        if not initdb:
            raise unittest.SkipTest("PostgreSQL não está instalado (scripts/setup o instala)")
        self.bin = os.path.dirname(initdb)
        self.pasta = tempfile.mkdtemp(prefix="plandora-pg-")
        self.porta = porta_livre()
        self.como = []
        if os.geteuid() == 0:
            os.chmod(self.pasta, 0o755)
            shutil.chown(self.pasta, "nobody")
            self.como = ["runuser", "-u", "nobody", "--"]
        dados = os.path.join(self.pasta, "dados")
        self.dados = dados
        self._rodar("initdb", "-D", dados, "-U", "plandora", "--auth=trust", "-E", "UTF8")
        self.iniciar("start")
        self.url = f"postgresql://plandora@127.0.0.1:{self.porta}/postgres"

    def iniciar(self, acao="restart"):
        self._rodar("pg_ctl", "-D", self.dados, "-l", os.path.join(self.pasta, "pg.log"), "-w", "-t", "60",
                    "-m", "fast", "-o", f"-h 127.0.0.1 -p {self.porta} -k {self.pasta}", acao)

    def _rodar(self, programa, *args):
        subprocess.run(self.como + [os.path.join(self.bin, programa), *args], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120, cwd=self.pasta)

    def parar(self):
        try:
            self._rodar("pg_ctl", "-D", self.dados, "-m", "fast", "-w", "stop")
        finally:
            shutil.rmtree(self.pasta, ignore_errors=True)


def em_cada_banco(medir):
    """medir(nome, banco) on SQLite, then on a throw-away PostgreSQL cluster (benchmarks)."""
    medir("SQLite", None)
    pg = ClusterPostgres()
    try:
        medir("PostgreSQL", pg.url)
    finally:
        pg.parar()


class CasoComServidor(unittest.TestCase):
    """Tests sharing one server: on SQLite, or on a throw-away PostgreSQL cluster when
    PLANDORA_TESTE_BANCO=postgresql."""

    @classmethod
    def setUpClass(cls):
        cls.pg = ClusterPostgres() if os.environ.get("PLANDORA_TESTE_BANCO") == "postgresql" else None
        try:
            cls.servidor = Servidor(banco=cls.pg.url if cls.pg else None)
        except Exception:
            if cls.pg:
                cls.pg.parar()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.servidor.parar()
        if cls.pg:
            cls.pg.parar()
