"""The Debian package built from the build tree (cpack), unpacked into a fresh root:
its programs run from there, its desktop entry, AppStream data, icons, man pages,
completions and service are sound, and lintian finds no error in it. Then installed into
a throw-away copy of this system (an overlay over /, in a mount namespace of its own): the
service's user and folder are made, the server checks and serves its store there as
that user, and a purge takes the user, the folder and the service's links away."""

import glob
import gzip
import socket
import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ["PLANDORA_BUILD_DIR"]
CPACK = os.environ.get("PLANDORA_CPACK", "cpack")
VERSAO = os.environ["PLANDORA_VERSAO"]
ID = "br.com.vexo.Plandora"


def rodar(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)


def opcoes(texto):
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", texto))


COMANDOS_LOTE = ("grade", "layout", "converter", "formatar", "template", "enviar", "baixar", "arquivos", "conta")
SECOES = ("NOME", "SINOPSE", "DESCRIÇÃO", "OPÇÕES", "AMBIENTE", "ARQUIVOS", "CÓDIGOS DE SAÍDA", "EXEMPLOS",
          "VEJA TAMBÉM")


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Run inside the throw-away root: prints one "passo: result" line per step.
ROTEIRO = r"""
set -u
export LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive
dados=/var/lib/plandora
servidor() { runuser -u plandora -- plandora-servidor --dados "$dados" "$@"; }
dpkg --purge plandora >/dev/null 2>&1
dpkg -i /tmp/plandora.deb >/tmp/dpkg.log 2>&1; echo "instalado: $?"
getent passwd plandora >/dev/null; echo "usuario: $?"
echo "pasta: $(stat -c '%a %U %G' "$dados")"
servidor --verificar; echo "verificar antes: $?"
plandora-servidor --dados /var/lib/plandora-nada --verificar; echo "verificar sem pasta: $?"
runuser -u plandora -- plandora-servidor --dados "$dados" --porta-usuario "$1" --porta-dados "$2" \
  --porta-eventos "$3" 2>/tmp/servidor.log &
pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && break
  sleep 0.1
done
kill "$pid"; wait "$pid"; echo "servidor parou: $?"
cat /tmp/servidor.log >&2
servidor --verificar; echo "verificar depois: $?"
mkdir -p /etc/systemd/system/multi-user.target.wants
ln -sf /lib/systemd/system/plandora-servidor.service /etc/systemd/system/multi-user.target.wants/
dpkg -r plandora >/dev/null 2>&1; echo "removido: $?"
getent passwd plandora >/dev/null; echo "usuario depois de remover: $?"
test -d "$dados"; echo "pasta depois de remover: $?"
dpkg --purge plandora >/dev/null 2>&1; echo "purgado: $?"
getent passwd plandora >/dev/null; echo "usuario depois de purgar: $?"
test -e "$dados"; echo "pasta depois de purgar: $?"
test -L /etc/systemd/system/multi-user.target.wants/plandora-servidor.service; echo "link depois de purgar: $?"
"""


class Pacote(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pasta = tempfile.mkdtemp(prefix="plandora-pacote-")
        r = rodar(CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.pasta)
        if r.returncode != 0:
            raise RuntimeError(r.stdout + r.stderr)
        (cls.deb,) = glob.glob(os.path.join(cls.pasta, "*.deb"))
        cls.raiz = os.path.join(cls.pasta, "raiz")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.raiz], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pasta, ignore_errors=True)

    def caminho(self, relativo):
        return os.path.join(self.raiz, relativo.lstrip("/"))

    def programa(self, nome, *args):
        r = rodar(self.caminho(f"/usr/bin/{nome}"), *args, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_programas_rodam_da_raiz_nova(self):
        self.assertEqual(self.programa("plandora-lote", "--version"), f"plandora-lote {VERSAO}\n")
        self.assertTrue(self.programa("plandora-servidor", "--help").startswith("Uso: plandora-servidor"))
        # The window program answers --help without a display.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        r = rodar(self.caminho("/usr/bin/plandora"), "--version", env=env)
        self.assertEqual((r.returncode, r.stdout), (0, f"plandora {VERSAO}\n"), r.stderr)

    def test_dependencias_calculadas(self):
        depende = rodar("dpkg-deb", "-f", self.deb, "Depends").stdout
        # The store's drivers are plugins, which no linker sees: named by hand.
        for biblioteca in ("libqt6core6", "libqt6widgets6", "libqt6sql6", "libsodium23", "libmicrohttpd12",
                           "libqt6sql6-sqlite", "libqt6sql6-psql", "adduser"):
            self.assertIn(biblioteca, depende)

    def test_entrada_de_menu_e_appstream(self):
        desktop = self.caminho(f"/usr/share/applications/{ID}.desktop")
        r = rodar("desktop-file-validate", desktop)
        self.assertEqual((r.returncode, r.stdout), (0, ""), r.stdout)
        with open(desktop, encoding="utf-8") as f:
            texto = f.read()
        self.assertIn("Categories=Office;Database;", texto)
        for tipo in ("text/csv", "application/vnd.ms-excel", "application/sql", "application/json", "application/xml"):
            self.assertIn(tipo + ";", texto)
        metainfo = self.caminho(f"/usr/share/metainfo/{ID}.metainfo.xml")
        r = rodar("appstreamcli", "validate", "--no-net", "--no-color", metainfo)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(metainfo, encoding="utf-8") as f:
            self.assertIn(f'version="{VERSAO}"', f.read())

    def test_icones(self):
        self.assertTrue(os.path.isfile(self.caminho(f"/usr/share/icons/hicolor/scalable/apps/{ID}.svg")))
        for lado in (48, 256):
            with open(self.caminho(f"/usr/share/icons/hicolor/{lado}x{lado}/apps/{ID}.png"), "rb") as f:
                cabeca = f.read(24)
            self.assertEqual(cabeca[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", cabeca[16:24]), (lado, lado))

    def manual(self, nome):
        with gzip.open(self.caminho(f"/usr/share/man/man1/{nome}.1.gz"), "rt", encoding="utf-8") as f:
            return f.read()

    def test_manuais(self):
        for nome in ("plandora", "plandora-lote", "plandora-servidor"):
            with self.subTest(programa=nome):
                manual = self.manual(nome)
                self.assertIn(f'"Vexo Plandora {VERSAO}"', manual)
                secoes = re.findall(r'^\.SH "?([^"\n]+)"?$', manual, re.M)
                self.assertEqual(tuple(x for x in secoes if x in SECOES), SECOES)
                r = rodar("man", "--warnings", "-l", self.caminho(f"/usr/share/man/man1/{nome}.1.gz"),
                          env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.assertIn("CÓDIGOS DE SAÍDA", r.stdout)
                # Every option the program knows is told.
                texto = manual.replace("\\-", "-")
                ajudas = self.programa(nome, "--help")
                if nome == "plandora-lote":
                    ajudas += "".join(self.programa(nome, c, "--help") for c in COMANDOS_LOTE)
                self.assertEqual(opcoes(ajudas) - opcoes(texto), set())
        # One section per command of plandora-lote.
        subsecoes = re.findall(r'^\.SS "?(\S+)', self.manual("plandora-lote"), re.M)
        self.assertEqual(sorted(subsecoes), sorted(COMANDOS_LOTE))

    def test_completar_conhece_cada_opcao(self):
        for nome in ("plandora-lote", "plandora-servidor"):
            with self.subTest(programa=nome):
                arquivo = self.caminho(f"/usr/share/bash-completion/completions/{nome}")
                self.assertEqual(rodar("bash", "-n", arquivo).returncode, 0)
                with open(arquivo, encoding="utf-8") as f:
                    completar = f.read()
                ajudas = self.programa(nome, "--help")
                if nome == "plandora-lote":
                    ajudas += "".join(self.programa(nome, c, "--help") for c in COMANDOS_LOTE)
                faltam = opcoes(ajudas) - opcoes(completar)
                self.assertEqual(faltam, set())

    def test_completar(self):
        base = "/usr/share/bash-completion/bash_completion"
        if not os.path.exists(base):
            self.skipTest("bash-completion não está instalado (scripts/setup o instala)")
        # Runs the completion function as bash would for the words typed, the last one
        # being completed, and prints what it offers.
        roteiro = (f'source {base}; source "$1"; shift; COMP_WORDS=("$@"); '
                   'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="${COMP_WORDS[*]}"; '
                   'COMP_POINT=${#COMP_LINE}; '
                   'f=$(complete -p "$1" | sed "s/.*-F \\([^ ]*\\).*/\\1/"); '
                   '"$f" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"; '
                   'printf "%s\\n" "${COMPREPLY[@]}"')
        casos = [
            ("plandora-lote conv", {"converter"}),
            ("plandora-lote --locale pt_BR conta _", {"consultar", "cadastrar", "reenviar-email"}),
            ("plandora-lote converter x.csv --saida _", {"TEXT", "EXCEL", "SQL"}),
            ("plandora-lote grade x.csv --f", {"--formato"}),
            ("plandora-servidor --dados /tmp --ver", {"--verificar", "--version"}),
            ("plandora-servidor ativar ana@exemplo.com us", set()),
        ]
        for digitado, esperado in casos:
            with self.subTest(digitado):
                palavras = [p.replace("_", "") for p in digitado.split()]
                arquivo = self.caminho(f"/usr/share/bash-completion/completions/{palavras[0]}")
                r = rodar("bash", "-c", roteiro, "bash", arquivo, *palavras)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(set(r.stdout.split()), esperado)

    def test_servico_e_configuracao(self):
        with open(self.caminho("/usr/lib/systemd/system/plandora-servidor.service"), encoding="utf-8") as f:
            unidade = f.read()
        comandos = re.findall(r"^ExecStart=(\S+)", unidade, re.M)
        self.assertEqual(comandos, ["/usr/bin/plandora-servidor"])
        self.assertTrue(os.access(self.caminho(comandos[0]), os.X_OK))
        self.assertIn("EnvironmentFile=-/etc/default/plandora-servidor\n", unidade)
        configuracao = self.caminho("/etc/default/plandora-servidor")
        # It holds the database and SMTP passwords.
        self.assertEqual(stat.S_IMODE(os.stat(configuracao).st_mode), 0o600)
        r = rodar("dpkg-deb", "-I", self.deb, "conffiles")
        self.assertEqual(r.stdout.split(), ["/etc/default/plandora-servidor"])

    def test_instalar_em_outro_prefixo(self):
        # cmake --install outside /usr: the service names the programs where they went, and
        # its settings file sits under the prefix, not in the system's /etc.
        destino = os.path.join(self.pasta, "destdir")
        r = rodar(os.environ.get("PLANDORA_CMAKE", "cmake"), "--install", BUILD, "--prefix", "/opt/plandora",
                  env=dict(os.environ, DESTDIR=destino))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(os.path.join(destino, "opt/plandora/lib/systemd/system/plandora-servidor.service")) as f:
            unidade = f.read()
        self.assertIn("\nExecStart=/opt/plandora/bin/plandora-servidor ", unidade)
        self.assertIn("\nEnvironmentFile=-/opt/plandora/etc/default/plandora-servidor\n", unidade)
        self.assertTrue(os.path.isfile(os.path.join(destino, "opt/plandora/etc/default/plandora-servidor")))
        r = rodar(os.path.join(destino, "opt/plandora/bin/plandora-servidor"), "--version")
        self.assertEqual(r.stdout, f"plandora-servidor {VERSAO}\n")

    def test_documentos(self):
        doc = self.caminho("/usr/share/doc/plandora")
        for nome in ("README.md", "copyright", "changelog.Debian.gz"):
            self.assertTrue(os.path.isfile(os.path.join(doc, nome)), nome)
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            self.assertIn("Permission is hereby granted", f.read())

    def test_lintian_sem_erros(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian não está instalado (scripts/setup o instala)")
        r = rodar("lintian", "--tag-display-limit", "0", self.deb)
        erros = [l for l in r.stdout.splitlines() if l.startswith("E:") or "manpage" in l or "groff" in l]
        self.assertEqual(erros, [], r.stdout)

    def test_instalar_servir_e_purgar(self):
        if os.geteuid() != 0 or not shutil.which("unshare"):
            self.skipTest("instalar numa cópia descartável do sistema pede root e unshare")
        base = tempfile.mkdtemp(prefix="raiz-", dir=self.pasta)
        camadas = {nome: os.path.join(base, nome) for nome in ("acima", "trabalho", "raiz")}
        for pasta in camadas.values():
            os.mkdir(pasta)
        raiz = camadas["raiz"]
        montar = (f'mount -t overlay overlay -o lowerdir=/,upperdir={camadas["acima"]},workdir={camadas["trabalho"]} '
                  f'{raiz} || exit 90; mount -t proc proc {raiz}/proc; mount --rbind /dev {raiz}/dev; '
                  f'cp "$1" {raiz}/tmp/plandora.deb; shift; exec chroot {raiz} /bin/bash -c "$0" roteiro "$@"')
        portas = [str(porta_livre()) for _ in range(3)]
        r = subprocess.run(["unshare", "-m", "--propagation", "private", "/bin/sh", "-c", montar, ROTEIRO, self.deb,
                            *portas], capture_output=True, text=True, timeout=180)
        if r.returncode == 90:
            self.skipTest("sem overlayfs aqui: " + r.stderr)
        passos = dict(l.split(": ", 1) for l in r.stdout.splitlines() if ": " in l)
        esperado = {
            "instalado": "0", "usuario": "0", "pasta": "700 plandora plandora",
            "verificar antes": "1", "verificar sem pasta": "1", "verificar depois": "0",
            "removido": "0", "usuario depois de remover": "0", "pasta depois de remover": "0",
            "purgado": "0", "usuario depois de purgar": "2", "pasta depois de purgar": "1",
            "link depois de purgar": "1",
        }
        self.assertEqual({k: passos.get(k) for k in esperado}, esperado, r.stdout + r.stderr)
        # The server served its store as the service's user, and stopped on SIGTERM.
        self.assertIn("parado", r.stderr)
        # --verificar names the cause: the store not yet made, the folder that is missing.
        self.assertIn("não existe; o servidor o cria ao iniciar", r.stdout)
        self.assertIn("a pasta de dados /var/lib/plandora-nada não existe", r.stdout)


if __name__ == "__main__":
    unittest.main()
