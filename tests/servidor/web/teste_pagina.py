"""The web page in a real browser (headless Chromium driven by Selenium) against a real
plandora-servidor over TLS with a throw-away authority: sign-in and its refusals, the
templates and their mapping, a file sent and its result fetched (the bytes of plandora-lote
converter --template), each user's own files, a forgotten and a changed password, sign-out,
forged requests, and the page at a desktop's and a phone's size."""

import base64
import hashlib
import http.client
import json
import os
import pathlib
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from apoio import ClusterPostgres, Servidor, pedir_dados  # noqa: E402
from teste_tls import autoridade  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support import expected_conditions as ec
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    webdriver = None

LOTE = os.environ.get("PLANDORA_LOTE", "plandora-lote")
ENTRADA = "id,nome,valor\n1,Ana,\"1,5\"\n2,José,30\n3,Rui,7\n".encode("utf-8")
ANA = ("ana@exemplo.com", "senha da Ana")
BETO = ("beto@exemplo.com", "senha do Beto")
DORA = ("dora@exemplo.com", "senha da Dora")
SCRIPT = "<script>document.title='invadido'</script>"


def spki(certificado):
    """The base64 SHA-256 of the certificate's public key: the browser trusts that key alone."""
    chave = subprocess.run(["openssl", "x509", "-in", certificado, "-pubkey", "-noout"], capture_output=True,
                           check=True, timeout=30).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=chave, capture_output=True,
                         check=True, timeout=30).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


class Pagina(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if webdriver is None or not shutil.which("chromedriver"):
            raise unittest.SkipTest("python3-selenium e chromium-driver não estão instalados (scripts/setup --testes)")
        cls.pasta = tempfile.mkdtemp(prefix="plandora-web-")
        cls.ca, certificado, chave = autoridade(cls.pasta, "ca")
        cls.addClassCleanup(shutil.rmtree, cls.pasta, ignore_errors=True)
        banco = None
        if os.environ.get("PLANDORA_TESTE_BANCO") == "postgresql":
            pg = ClusterPostgres()
            cls.addClassCleanup(pg.parar)
            banco = pg.url
        cls.s = Servidor(banco=banco, opcoes=["--certificado", certificado, "--chave", chave], ca=cls.ca,
                         ambiente={"PLANDORA_FALHAS_LOGIN": "3"})
        cls.addClassCleanup(cls.s.parar)
        cls.contexto = ssl.create_default_context(cafile=cls.ca)
        for email, senha in (ANA, BETO, DORA):
            cls.s.criar_conta(email, senha)
        cls.s.criar_conta("inativa@exemplo.com", "x", ativar=False)
        cls.entrada = os.path.join(cls.pasta, "clientes.csv")
        with open(cls.entrada, "wb") as f:
            f.write(ENTRADA)
        layout = cls.lote("layout", cls.entrada).stdout.decode("utf-8")
        layout = layout.replace("1,2,nome\r\n", "1,2,NOME\r\n3,2,>\r\n")
        cls.ids = {}
        for nome, saida in [("Clientes em texto", "TEXT"), ("Vendas em SQL", "SQL"), (SCRIPT, "TEXT")]:
            status, r = pedir_dados(cls.s, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
                {"tipo": "inserir", "valores": {"NOME": nome, "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": saida,
                                                "NOME_TABELA": "clientes", "SEPARADOR": "0", "DELIMITADOR": "1",
                                                "INSERIR_CAMPOS": "S", "CONFIGURACOES": layout}}]})
            assert status == 200, r
            cls.ids[nome] = r["ids"][0]
        cls.downloads = os.path.join(cls.pasta, "downloads")
        os.mkdir(cls.downloads)
        cls.capturas = os.environ.get("PLANDORA_CAPTURAS") or tempfile.mkdtemp(prefix="plandora-capturas-web-")
        opcoes = webdriver.ChromeOptions()
        opcoes.binary_location = shutil.which("chromium")
        for opcao in ("--headless=new", "--no-sandbox", "--lang=pt-BR", "--disable-dev-shm-usage", "--window-size=1280,800",
                      f"--ignore-certificate-errors-spki-list={spki(certificado)}"):
            opcoes.add_argument(opcao)
        opcoes.add_experimental_option("prefs", {"download.default_directory": cls.downloads,
                                                 "download.prompt_for_download": False})
        cls.navegador = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")), options=opcoes)
        cls.addClassCleanup(cls.navegador.quit)
        cls.navegador.set_page_load_timeout(30)
        cls.navegador.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow",
                                                                   "downloadPath": cls.downloads})

    @classmethod
    def lote(cls, *args, email=ANA):
        env = dict(os.environ, PLANDORA_DADOS_URL=cls.s.url_dados, PLANDORA_EVENTOS_URL=cls.s.url_eventos,
                   PLANDORA_EMAIL=email[0], PLANDORA_SENHA=email[1], PLANDORA_CA=cls.ca)
        r = subprocess.run([LOTE, *args], capture_output=True, env=env, timeout=60)
        assert r.returncode == 0, r.stderr
        return r

    # --- outside the browser: the page's endpoints called as a script would ----------------

    def pedir(self, metodo, caminho, corpo=None, cookie=None, csrf=None, tipo="application/json"):
        """(status, headers, body) of one request to the web port."""
        conexao = http.client.HTTPSConnection("localhost", self.s.porta_web, context=self.contexto, timeout=60)
        cabecalhos = {"Content-Type": tipo} if corpo is not None else {}
        if cookie:
            cabecalhos["Cookie"] = f"plandora_sessao={cookie}"
        if csrf:
            cabecalhos["X-CSRF-Token"] = csrf
        if isinstance(corpo, dict):
            corpo = json.dumps(corpo).encode()
        try:
            conexao.request(metodo, caminho, body=corpo, headers=cabecalhos)
            r = conexao.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            conexao.close()

    def entrar_fora(self, conta):
        """A session opened outside the browser: (cookie, anti-forgery token)."""
        status, cabecalhos, corpo = self.pedir("POST", "/api/entrar", {"email": conta[0], "senha": conta[1]})
        self.assertEqual(status, 200, corpo)
        self.assertRegex(cabecalhos["Set-Cookie"], r"HttpOnly; SameSite=Strict; Path=/; Secure$")
        return re.match(r"plandora_sessao=([0-9a-f]+)", cabecalhos["Set-Cookie"]).group(1), json.loads(corpo)["csrf"]

    def cabeca_do_envio(self, cookie, csrf, tamanho):
        """The status of an upload that announces its size and sends none of its body."""
        with socket.create_connection(("127.0.0.1", self.s.porta_web), timeout=30) as bruto, \
                self.contexto.wrap_socket(bruto, server_hostname="localhost") as tls:
            tls.sendall(f"POST /api/enviar?template=1&nome=a.csv HTTP/1.1\r\nHost: localhost\r\n"
                        f"Cookie: plandora_sessao={cookie}\r\nX-CSRF-Token: {csrf}\r\n"
                        f"Content-Type: application/octet-stream\r\nContent-Length: {tamanho}\r\n\r\n".encode())
            return tls.recv(4096)[9:12]

    def sessao_viva(self, cookie):
        return self.pedir("GET", "/api/sessao", cookie=cookie)[0] == 200

    # --- in the browser -------------------------------------------------------------------

    def esperar(self, condicao, limite=30):
        return WebDriverWait(self.navegador, limite).until(condicao)

    def aviso(self, contem):
        self.esperar(ec.text_to_be_present_in_element((By.ID, "aviso"), contem))
        return self.navegador.find_element(By.ID, "aviso").text

    def abrir(self, fragmento=""):
        self.navegador.get(self.s.url_web + "/" + fragmento)
        self.esperar(lambda n: n.execute_script("return document.querySelector('.pagina:not([hidden])') !== null"))

    def digitar(self, id_, texto):
        campo = self.navegador.find_element(By.ID, id_)
        campo.clear()
        campo.send_keys(texto)

    def entrar(self, conta):
        self.sair_se_preciso()
        self.abrir("#entrar")
        self.digitar("entrar-email", conta[0])
        self.digitar("entrar-senha", conta[1] + Keys.ENTER)

    def entrou(self, conta):
        self.esperar(ec.text_to_be_present_in_element((By.ID, "quem"), conta[0]))
        self.esperar(ec.visibility_of_element_located((By.ID, "pagina-templates")))

    def sair_se_preciso(self):
        self.abrir()
        if self.navegador.find_element(By.ID, "menu").is_displayed():
            self.navegador.find_element(By.ID, "sair").click()
            self.esperar(ec.invisibility_of_element_located((By.ID, "menu")))

    def cookie(self):
        return self.navegador.get_cookie("plandora_sessao")["value"]

    def linhas(self, tabela):
        return [[c.text for c in l.find_elements(By.TAG_NAME, "td")]
                for l in self.navegador.find_elements(By.CSS_SELECTOR, f"#{tabela} tbody tr")]

    # --- the cases ------------------------------------------------------------------------

    def test_entrar_recusas_e_teclado(self):
        casos = [(("ana@exemplo.com", "errada"), "E-mail ou senha incorretos"),
                 (("inativa@exemplo.com", "x"), "ainda não foi ativada"),
                 (("ninguem@exemplo.com", "x"), "E-mail ou senha incorretos")]
        for conta, texto in casos:
            with self.subTest(conta[0]):
                self.entrar(conta)
                self.assertIn(texto, self.aviso(texto))
                self.assertFalse(self.navegador.find_element(By.ID, "menu").is_displayed())
        with self.subTest("muitas tentativas: a senha certa também espera"):
            for _ in range(3):
                self.entrar((DORA[0], "errada"))
                self.aviso("incorretos")
            self.entrar(DORA)
            self.assertIn("Tente de novo em", self.aviso("Muitas tentativas"))
        with self.subTest("só com o teclado"):
            self.sair_se_preciso()
            self.abrir("#entrar")
            self.assertEqual(self.navegador.execute_script(
                "return [...document.querySelectorAll('input, select')].filter(e => !e.labels.length).map(e => e.id)"),
                [], "every field has its label")
            campo = self.navegador.switch_to.active_element
            campo.send_keys(Keys.TAB)  # from the heading to the e-mail
            self.navegador.switch_to.active_element.send_keys(ANA[0], Keys.TAB)
            self.navegador.switch_to.active_element.send_keys(ANA[1], Keys.ENTER)
            self.entrou(ANA)

    def test_templates_filtro_mapeamento_e_nome_com_script(self):
        self.entrar(ANA)
        self.entrou(ANA)
        self.esperar(lambda n: len(self.linhas("tabela-templates")) == 3)
        nomes = [l[0] for l in self.linhas("tabela-templates")]
        self.assertEqual(sorted(nomes), sorted(["Clientes em texto", "Vendas em SQL", SCRIPT]))
        self.assertEqual(self.linhas("tabela-templates")[0][1], "teste@plandora.test")
        self.assertNotEqual(self.navegador.title, "invadido")
        self.assertEqual(len(self.navegador.find_elements(By.TAG_NAME, "script")), 1)
        self.digitar("filtro", "VENDAS")
        self.assertEqual([l[0] for l in self.linhas("tabela-templates")], ["Vendas em SQL"])
        self.navegador.find_element(By.CSS_SELECTOR, "#tabela-templates tbody button").click()
        self.esperar(ec.text_to_be_present_in_element((By.ID, "detalhe-titulo"), "Vendas em SQL"))
        self.assertEqual(self.linhas("tabela-mapeamento")[:2], [["id", "id", "", "1"], ["nome", "NOME", ">", "ANA"]])
        self.digitar("filtro", "script")
        self.navegador.find_element(By.CSS_SELECTOR, "#tabela-templates tbody button").click()
        self.esperar(ec.text_to_be_present_in_element((By.ID, "detalhe-titulo"), SCRIPT))
        self.assertNotEqual(self.navegador.title, "invadido")
        self.capturar("templates")

    def enviar(self, nome_template, caminho):
        Select(self.navegador.find_element(By.ID, "enviar-template")).select_by_value(str(self.ids[nome_template]))
        self.navegador.find_element(By.ID, "enviar-arquivo").send_keys(caminho)
        self.navegador.find_element(By.ID, "botao-enviar").click()

    def test_enviar_baixar_e_arquivos_de_cada_um(self):
        esperado = self.lote("converter", self.entrada, "--template", str(self.ids["Clientes em texto"])).stdout
        self.entrar(ANA)
        self.entrou(ANA)
        self.abrir("#enviar")
        self.esperar(lambda n: len(n.find_elements(By.CSS_SELECTOR, "#enviar-template option")) == 4)
        self.enviar("Clientes em texto", self.entrada)
        self.esperar(ec.visibility_of_element_located((By.ID, "resultado")))
        self.assertIn("3 registros", self.navegador.find_element(By.ID, "resultado-texto").text)
        self.assertIn(f"{len(esperado)} bytes", self.navegador.find_element(By.ID, "resultado-tamanho").text)
        self.capturar("enviar")
        self.navegador.find_element(By.ID, "baixar-resultado").click()
        baixado = os.path.join(self.downloads, "retorno.csv")
        fim = time.time() + 30
        while not os.path.exists(baixado) and time.time() < fim:
            time.sleep(0.1)
        with open(baixado, "rb") as f:
            self.assertEqual(f.read(), esperado)
        status, cabecalhos, corpo = self.pedir("GET", "/api/baixar?nome=retorno.csv", cookie=self.cookie())
        self.assertEqual((status, corpo), (200, esperado))
        self.assertEqual(cabecalhos["Content-Type"], "text/csv")
        self.assertIn("attachment;", cabecalhos["Content-Disposition"])

        with self.subTest("o resultado de um template SQL vem como .sql"):
            eva = ("eva@exemplo.com", "senha da Eva")
            self.s.criar_conta(*eva)
            cookie, csrf = self.entrar_fora(eva)
            status, _, corpo = self.pedir("POST", f"/api/enviar?template={self.ids['Vendas em SQL']}&nome=c.csv",
                                          ENTRADA, cookie, csrf, "application/octet-stream")
            self.assertEqual(json.loads(corpo)["resultado"]["baixarComo"], "retorno.sql", corpo)
            status, cabecalhos, corpo = self.pedir("GET", "/api/baixar?nome=retorno.csv", cookie=cookie)
            self.assertEqual((status, cabecalhos["Content-Type"]), (200, "application/sql"))
            self.assertIn('filename="retorno.sql"', cabecalhos["Content-Disposition"])
            self.assertTrue(corpo.startswith(b"INSERT INTO clientes"), corpo[:100])
        with self.subTest("a recusa do servidor aparece como ela é"):
            reservado = os.path.join(self.pasta, "retorno.csv")
            shutil.copy(self.entrada, reservado)
            self.navegador.find_element(By.ID, "enviar-arquivo").clear()
            self.enviar("Clientes em texto", reservado)
            self.assertIn("reservado para o resultado", self.aviso("reservado"))

        with self.subTest("Meus arquivos: os da Ana"):
            self.abrir("#arquivos")
            self.esperar(lambda n: len(self.linhas("tabela-arquivos")) == 2)
            self.assertEqual([l[0] for l in self.linhas("tabela-arquivos")], ["clientes.csv", "retorno.csv"])
            self.capturar("arquivos")
        cookie_ana = self.cookie()
        with self.subTest("o Beto não vê nem baixa os arquivos da Ana"):
            self.entrar(BETO)
            self.entrou(BETO)
            self.abrir("#arquivos")
            self.esperar(ec.visibility_of_element_located((By.ID, "sem-arquivos")))
            self.assertEqual(self.linhas("tabela-arquivos"), [])
            self.assertEqual(self.pedir("GET", "/api/baixar?nome=clientes.csv", cookie=self.cookie())[0], 404)
        with self.subTest("remover pede confirmação e remove só o arquivo escolhido"):
            self.entrar(ANA)
            self.entrou(ANA)
            self.abrir("#arquivos")
            self.esperar(lambda n: len(self.linhas("tabela-arquivos")) == 2)
            botao = self.navegador.find_element(By.CSS_SELECTOR, "#tabela-arquivos tbody tr button")
            botao.click()
            self.assertEqual(len(self.linhas("tabela-arquivos")), 2)
            botao.click()
            self.aviso("Arquivo removido")
            self.esperar(lambda n: [l[0] for l in self.linhas("tabela-arquivos")] == ["retorno.csv"])
        self.assertFalse(self.sessao_viva(cookie_ana), "signing out ended the earlier session")

    def test_post_forjado_e_cabecalhos(self):
        cookie, csrf = self.entrar_fora(ANA)
        remover = {"nome": "qualquer.csv"}
        casos = [("sem o token", cookie, None, "application/json", 403),
                 ("token de outra sessão", cookie, "0" * 64, "application/json", 403),
                 ("formulário de outro site", cookie, csrf, "application/x-www-form-urlencoded", 415),
                 ("sem sessão", None, csrf, "application/json", 401)]
        for nome, c, token, tipo, status in casos:
            with self.subTest(nome):
                self.assertEqual(self.pedir("POST", "/api/remover", remover, c, token, tipo)[0], status)
        for nome, token, tamanho, status in [("sem o token", None, 100_000_000, b"403"),
                                             ("grande demais", csrf, 1 << 40, b"413")]:
            with self.subTest(f"envio {nome}: recusado antes do corpo"):
                self.assertEqual(self.cabeca_do_envio(cookie, token, tamanho), status)
        self.assertEqual(self.pedir("POST", "/api/remover", remover, cookie, csrf)[0], 404)
        status, cabecalhos, corpo = self.pedir("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn("default-src 'self'", cabecalhos["Content-Security-Policy"])
        self.assertEqual(cabecalhos["X-Content-Type-Options"], "nosniff")
        self.assertNotIn(b"<script>", corpo, "no inline script")
        self.assertEqual(self.pedir("GET", "/../../etc/passwd")[0], 404)

    def test_sair_encerra_a_sessao(self):
        self.entrar(ANA)
        self.entrou(ANA)
        cookie = self.cookie()
        self.assertTrue(self.sessao_viva(cookie))
        self.navegador.find_element(By.ID, "sair").click()
        self.aviso("Você saiu")
        self.capturar("entrar")
        self.assertFalse(self.sessao_viva(cookie))
        self.abrir("#arquivos")
        self.esperar(ec.visibility_of_element_located((By.ID, "pagina-entrar")))

    def test_esqueci_e_trocar_senha_encerram_as_outras_sessoes(self):
        conta = ("carla@exemplo.com", "senha antiga")
        self.s.criar_conta(*conta)
        outra, _ = self.entrar_fora(conta)
        self.sair_se_preciso()
        self.abrir("#esqueci")
        self.digitar("esqueci-email", conta[0] + Keys.ENTER)
        self.aviso("Se houver uma conta ativa")
        link = self.link_redefinicao(conta[0])
        self.assertTrue(link.startswith(self.s.url_web + "/#redefinir="), link)
        for vez, texto in [(1, "Senha alterada"), (2, "já foi usado")]:
            with self.subTest(vez=vez):
                self.navegador.get("about:blank")
                self.navegador.get(link)
                self.esperar(ec.visibility_of_element_located((By.ID, "pagina-redefinir")))
                self.assertNotIn("redefinir=", self.navegador.current_url, "the code leaves the address bar")
                self.digitar("redefinir-senha", "senha nova")
                self.digitar("redefinir-confirmar", "senha nova" + Keys.ENTER)
                self.aviso(texto)
        self.assertFalse(self.sessao_viva(outra))
        self.assertEqual(self.pedir("POST", "/api/entrar", {"email": conta[0], "senha": conta[1]})[0], 401)

        outra, _ = self.entrar_fora((conta[0], "senha nova"))
        self.entrar((conta[0], "senha nova"))
        self.entrou(conta)
        self.abrir("#senha")
        self.digitar("senha-atual", "errada")
        self.digitar("senha-nova", "terceira")
        self.digitar("senha-confirmar", "terceira" + Keys.ENTER)
        self.aviso("não confere")
        self.assertTrue(self.sessao_viva(outra))
        self.digitar("senha-atual", "senha nova")
        self.digitar("senha-nova", "terceira")
        self.digitar("senha-confirmar", "terceira" + Keys.ENTER)
        self.aviso("Senha trocada")
        self.assertFalse(self.sessao_viva(outra))
        self.assertTrue(self.sessao_viva(self.cookie()), "the session that changed it goes on")
        self.assertEqual(self.pedir("POST", "/api/entrar", {"email": conta[0], "senha": "terceira"})[0], 200)

    def test_emails_de_nova_senha_no_limite_dos_de_ativacao(self):
        """Five mails an hour per account, the activation one included; every answer the same,
        for an account or none, so that the page tells no one who has an account."""
        conta = ("fabio@exemplo.com", "x")
        self.s.criar_conta(*conta)  # the activation e-mail is the first of the hour
        respostas = {self.pedir("POST", "/api/esqueci", {"email": email})[2]
                     for email in [conta[0]] * 6 + ["ninguem@exemplo.com"]}
        self.assertEqual(len(respostas), 1, respostas)
        caixa = os.path.join(self.s.pasta, "caixa-de-saida")
        para_ele = [n for n in os.listdir(caixa)
                    if f"To: <{conta[0]}>" in pathlib.Path(caixa, n).read_text(encoding="utf-8")]
        self.assertEqual(len(para_ele), 5)

    def link_redefinicao(self, email):
        caixa = os.path.join(self.s.pasta, "caixa-de-saida")
        for nome in sorted(os.listdir(caixa), key=lambda n: os.path.getmtime(os.path.join(caixa, n)), reverse=True):
            with open(os.path.join(caixa, nome), encoding="utf-8") as f:
                texto = f.read()
            if f"To: <{email}>" in texto and "redefinir=" in texto:
                return re.search(r"https://\S+#redefinir=[0-9a-f]+", texto).group(0)
        raise AssertionError(f"nenhum e-mail de nova senha para {email}")

    def capturar(self, nome):
        """The page at a desktop's and at a phone's size, with no sideways scrolling."""
        for largura, altura in [(1280, 800), (390, 844)]:
            self.navegador.set_window_size(largura, altura)
            # The window's outer size holds the browser's frame; the page must get the size asked.
            interna = self.navegador.execute_script("return [window.innerWidth, window.innerHeight]")
            self.navegador.set_window_size(2 * largura - interna[0], 2 * altura - interna[1])
            largos = self.navegador.execute_script(
                "return document.documentElement.scrollWidth > window.innerWidth ? [...document.querySelectorAll("
                "'body *')].filter(e => e.getBoundingClientRect().right > window.innerWidth)"
                ".map(e => e.tagName + '#' + e.id + '.' + e.className) : []")
            self.assertEqual(largos, [], f"{nome} at {largura}: wider than the screen")
            caminho = os.path.join(self.capturas, f"{nome}-{largura}x{altura}.png")
            self.navegador.save_screenshot(caminho)
            print(f"captura: {caminho}", file=sys.stderr)
        self.navegador.set_window_size(1280, 800)


class PortaWeb(unittest.TestCase):
    def test_porta_de_outro_servico_recusada(self):
        from apoio import SERVIDOR, porta_livre
        p = porta_livre()
        for outra in ("--porta-usuario", "--porta-dados", "--porta-eventos"):
            with self.subTest(outra), tempfile.TemporaryDirectory() as pasta:
                r = subprocess.run([SERVIDOR, "--porta-web", str(p), outra, str(p), "--dados", pasta],
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 2)
                self.assertIn(f"A porta {p} foi dada a dois serviços", r.stderr)


if __name__ == "__main__":
    unittest.main()
