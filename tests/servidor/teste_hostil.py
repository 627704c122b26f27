"""Hostile requests to the user service: each is answered with a SOAP Client fault or a
refusal, nothing is stored, and the server keeps answering."""

import unittest

from apoio import Servidor, envelope, gerar_md5, ler_resposta

SENHA = gerar_md5("segredo")
SQL = "x'); DROP TABLE contas; --"

BOMBA = b"""<?xml version="1.0"?>
<!DOCTYPE bomba [
 <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
]>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<getUser><dadosEnviados>&d;|%s|CADASTRO</dadosEnviados></getUser></SOAP-ENV:Body></SOAP-ENV:Envelope>""" % SENHA.encode()

EXTERNA = b"""<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<getUser><dadosEnviados>&e;</dadosEnviados></getUser></SOAP-ENV:Body></SOAP-ENV:Envelope>"""

ANINHADO = envelope("urn:x", "a").replace(b"<dadosEnviados", b"<a>" * 40 + b"<dadosEnviados")


class PedidosHostis(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Servidor()
        cls.s.chamar(f"ana@exemplo.com|{SENHA}|CADASTRO")
        cls.s.comando("ativar", "ana@exemplo.com")
        cls.antes = cls.s.usuarios()

    @classmethod
    def tearDownClass(cls):
        cls.s.parar()

    def assertRecusado(self, status, corpo, trecho=""):
        self.assertEqual(status, 500)
        falha = ler_resposta(corpo)
        self.assertEqual(falha[0], "falha")
        self.assertIn(trecho, falha[1])

    def test_corpos_malformados_recebem_falha(self):
        u = self.s.url
        casos = {
            "grande demais": (envelope(u, "a" * 70000 + f"@exemplo.com|{SENHA}|CADASTRO"), "grande demais"),
            "XML quebrado": (envelope(u, "x")[:-20], "malformado"),
            "bomba de entidades": (BOMBA, "entidades"),
            "entidade externa": (EXTERNA, "entidades"),
            "entidade não declarada": (envelope(u, "x").replace(b">x<", b">&nada;<"), ""),
            "não é SOAP": (b'{"dadosEnviados": "x"}', ""),
            "outra operação": (envelope(u, "x").replace(b"getUser", b"apagarTudo"), "desconhecida"),
            "dois parâmetros": (envelope(u, "x").replace(b"</ns1:getUser>", b"<b>y</b></ns1:getUser>"), "um só"),
            "XML aninhado demais": (ANINHADO, ""),
            "sem parâmetro": (envelope(u, "x").replace(b"<dadosEnviados xsi:type=\"xsd:string\">x</dadosEnviados>", b""), "sem o parâmetro"),
        }
        for nome, (corpo, trecho) in casos.items():
            with self.subTest(nome):
                self.assertRecusado(*self.s.post(corpo), trecho)

    def test_sql_em_cada_campo_e_recusado(self):
        md5 = gerar_md5("ana@exemplo.com")
        mensagens = [
            f"{SQL}|{SENHA}|CONSULTA", f"{md5}|{SQL}|CONSULTA", f"{md5}|{SENHA}|{SQL}",
            f"{SQL}@exemplo.com|{SENHA}|CADASTRO", f"ana@exemplo.com|{SQL}|CADASTRO",
            f"{SQL}@exemplo.com|{SENHA}|REENVIA_EMAIL", f"ana@exemplo.com|{SQL}|REENVIA_EMAIL",
            f"{SQL}@exemplo.com|TEXT|MOVIMENTO|XML", f"ana@exemplo.com|{SQL}|MOVIMENTO|XML",
            f"ana@exemplo.com|TEXT|MOVIMENTO|{SQL}", "", "só|dois", "ana@exemplo.com\r\nBcc: x@y.com|" + SENHA + "|CADASTRO",
        ]
        for texto in mensagens:
            with self.subTest(texto):
                self.assertRecusado(*self.s.post(envelope(self.s.url, texto)))
        self.assertEqual(self.s.usuarios(), self.antes)

    def test_servidor_segue_respondendo(self):
        self.test_corpos_malformados_recebem_falha()
        self.assertTrue(self.s.vivo())
        self.assertEqual(self.s.chamar(f"{gerar_md5('ana@exemplo.com')}|{SENHA}|CONSULTA"), "OK")
        self.assertEqual(self.s.get(self.s.url.replace("serverUsuario.php", "ativar?codigo=../../etc"))[0], 404)
        self.assertNotIn(SENHA, self.s.texto_log())

    def test_chamada_sem_namespace_recebe_resposta_bem_formada(self):
        corpo = envelope("", f"{gerar_md5('ana@exemplo.com')}|{SENHA}|CONSULTA").replace(
            b'<ns1:getUser>', b'<getUser>').replace(b'</ns1:getUser>', b'</getUser>').replace(b' xmlns:ns1=""', b'')
        status, resposta = self.s.post(corpo)
        self.assertEqual((status, ler_resposta(resposta)), (200, "OK"))


if __name__ == "__main__":
    unittest.main()
