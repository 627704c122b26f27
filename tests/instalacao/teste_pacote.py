"""The Debian package built from the build tree (cpack), unpacked into a fresh root:
its programs run from there, its desktop entry, AppStream data, icons, man pages,
completions and service are sound, and lintian finds no error in it."""

import glob
import gzip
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
        for biblioteca in ("libqt6core6", "libqt6widgets6", "libqt6sql6", "libsodium23", "libcpp-httplib"):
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

    def test_manuais_vem_do_texto_de_ajuda(self):
        for nome in ("plandora", "plandora-lote", "plandora-servidor"):
            with self.subTest(programa=nome):
                with gzip.open(self.caminho(f"/usr/share/man/man1/{nome}.1.gz"), "rt", encoding="utf-8") as f:
                    manual = f.read()
                ajuda = self.programa(nome, "--help")
                self.assertIn(f'"{nome} {VERSAO}"', manual)
                # Accented letters come through as they are, not as question marks.
                self.assertNotIn("??", manual)
                self.assertIn("ç", manual)
                texto = re.sub(r"\\f[BIRP]", "", manual).replace("\\-", "-")
                self.assertEqual(opcoes(ajuda) - opcoes(texto), set())

    def test_completar_conhece_cada_opcao(self):
        for nome in ("plandora-lote", "plandora-servidor"):
            with self.subTest(programa=nome):
                arquivo = self.caminho(f"/usr/share/bash-completion/completions/{nome}")
                self.assertEqual(rodar("bash", "-n", arquivo).returncode, 0)
                with open(arquivo, encoding="utf-8") as f:
                    completar = f.read()
                faltam = opcoes(self.programa(nome, "--help")) - opcoes(completar)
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
        erros = [l for l in r.stdout.splitlines() if l.startswith("E:")]
        self.assertEqual(erros, [], r.stdout)


if __name__ == "__main__":
    unittest.main()
