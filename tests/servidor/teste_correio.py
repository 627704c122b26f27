"""Activation e-mail through a real SMTP server on loopback (aiosmtpd): the message
arrives, its link activates the account once; a second use and an expired code are
refused; a mail that cannot be sent leaves the sign-up standing, and is told as a failure."""

import email
import email.policy
import re
import unittest

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

from apoio import Servidor, gerar_md5, porta_livre

SENHA = gerar_md5("segredo")


class Caixa:
    def __init__(self):
        self.mensagens = []
        self.logins = []

    async def handle_DATA(self, server, session, envelope):
        self.mensagens.append((envelope.mail_from, envelope.rcpt_tos, envelope.content))
        return "250 OK"

    def autenticar(self, server, session, envelope, mechanism, auth_data):
        self.logins.append((auth_data.login, auth_data.password))
        return AuthResult(success=auth_data.login == b"plandora" and auth_data.password == b"correio")

    def link_para(self, destinatario):
        for de, para, conteudo in reversed(self.mensagens):
            if para == [destinatario]:
                corpo = email.message_from_bytes(conteudo, policy=email.policy.default).get_content()
                return re.search(r"http://\S+/ativar\?codigo=[0-9a-f]+", corpo).group(0)
        raise AssertionError(f"nenhuma mensagem para {destinatario}")


class Correio(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.caixa = Caixa()
        cls.smtp = Controller(cls.caixa, hostname="127.0.0.1", port=porta_livre(),
                              authenticator=cls.caixa.autenticar, auth_require_tls=False)
        cls.smtp.start()
        cls.ambiente = {"PLANDORA_SMTP_URL": f"smtp://127.0.0.1:{cls.smtp.port}",
                        "PLANDORA_SMTP_USUARIO": "plandora", "PLANDORA_SMTP_SENHA": "correio",
                        "PLANDORA_SMTP_REMETENTE": "contas@plandora.teste"}

    @classmethod
    def tearDownClass(cls):
        cls.smtp.stop()

    def servidor(self, **extra):
        s = Servidor(ambiente={**self.ambiente, **extra})
        self.addCleanup(s.parar)
        return s

    def test_link_do_email_ativa_uma_vez(self):
        s = self.servidor()
        endereco = "ana@exemplo.com"
        s.chamar(f"  {endereco}|{SENHA}|CADASTRO")   # typed with blanks: mailed without them
        de, para, conteudo = self.caixa.mensagens[-1]
        self.assertEqual((de, para), ("contas@plandora.teste", [endereco]))
        self.assertIn(("plandora", "correio"), [(l.decode(), p.decode()) for l, p in self.caixa.logins])
        link = self.caixa.link_para(endereco)
        self.assertTrue(link.startswith(f"http://localhost:{s.porta}/"))
        self.assertEqual(s.get(link)[0], 200)
        self.assertEqual(s.chamar(f"{gerar_md5('  ' + endereco)}|{SENHA}|CONSULTA"), "OK")
        status, pagina = s.get(link)
        self.assertEqual(status, 409)
        self.assertIn("já foi usado", pagina)
        self.assertEqual(s.get(link.replace("codigo=", "codigo=0"))[0], 404)
        self.assertNotIn("caixa-de-saida", s.texto_log())

    def test_codigo_vencido_e_recusado(self):
        s = self.servidor(PLANDORA_VALIDADE_ATIVACAO="0")
        s.chamar(f"bia@exemplo.com|{SENHA}|CADASTRO")
        status, pagina = s.get(self.caixa.link_para("bia@exemplo.com"))
        self.assertEqual(status, 410)
        self.assertIn("expirou", pagina)
        self.assertEqual(s.chamar(f"{gerar_md5('bia@exemplo.com')}|{SENHA}|CONSULTA"), "INATIVO")

    def test_falha_no_envio_mantem_o_cadastro_sem_dizer_ok(self):
        s = self.servidor(PLANDORA_SMTP_URL=f"smtp://127.0.0.1:{porta_livre()}")
        falha, texto = s.chamar(f"caio@exemplo.com|{SENHA}|CADASTRO")
        self.assertEqual(falha, "falha")
        self.assertIn("não conseguiu enviar o e-mail de ativação", texto)
        self.assertEqual(s.chamar(f"{gerar_md5('caio@exemplo.com')}|{SENHA}|CONSULTA"), "INATIVO")
        self.assertIn("NÃO enviado", s.texto_log())


if __name__ == "__main__":
    unittest.main()
