"""The account life on a real server, called by PHP's SoapClient (with and without the
WSDL) and by zeep, and the store's rules for sign-up, new links and runs. Runs on SQLite,
or on a throw-away PostgreSQL cluster when PLANDORA_TESTE_BANCO=postgresql."""

import json
import os
import subprocess
import sys
import time
import unittest

from apoio import AQUI, CasoComServidor, gerar_md5, ultimo_link

SENHA = gerar_md5("segredo")
OUTRA = gerar_md5("outro segredo")


class Contas(CasoComServidor):
    def chamar(self, cliente, *mensagens):
        s = self.servidor
        if cliente == "zeep":
            cmd = [sys.executable, os.path.join(AQUI, "cliente_zeep.py"), s.url + "?wsdl"]
        else:
            modo = "wsdl" if cliente == "php-wsdl" else "sem-wsdl"
            alvo = s.url.replace("serverUsuario.php", "serviceUsuario.wsdl") if modo == "wsdl" else s.url
            cmd = ["php", os.path.join(AQUI, "cliente_soap.php"), modo, alvo]
        r = subprocess.run(cmd + list(mensagens), capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        linhas = [json.loads(l) for l in r.stdout.splitlines()]
        return [l["resposta"] if "resposta" in l else ("falha", l["falha"]) for l in linhas]

    def ativar(self, email):
        status, pagina = self.servidor.get(ultimo_link(self.servidor.pasta, email))
        return status, pagina

    def test_vida_da_conta_com_cada_cliente(self):
        for cliente in ("php-sem-wsdl", "php-wsdl", "zeep"):
            with self.subTest(cliente=cliente):
                email = f"Ana&João.{cliente}@Exemplo.com.br"
                consulta = f"{gerar_md5(email)}|{SENHA}|CONSULTA"
                errada = f"{gerar_md5(email)}|{OUTRA}|CONSULTA"
                movimento = f"{email}|EXCEL|MOVIMENTO|TEXT"
                self.assertEqual(self.chamar(cliente, consulta, f"{email}|{SENHA}|CADASTRO", consulta, errada, movimento),
                                 ["CADASTRO", "OK", "INATIVO", "SENHA",
                                  ("falha", "Não há conta ativa para este e-mail.")])
                status, pagina = self.ativar(email)
                self.assertEqual(status, 200)
                self.assertIn("Conta ativada", pagina)
                self.assertEqual(self.chamar(cliente, consulta, errada, movimento),
                                 ["OK", "SENHA", "OK"])
                self.assertEqual(self.servidor.usuarios()[email], ("ativa", 1))

    def test_cadastro_sobre_conta_existente_nada_muda(self):
        s = self.servidor
        email = "bia@exemplo.com"
        self.assertEqual(s.chamar(f"{email}|{SENHA}|CADASTRO"), "OK")
        link = ultimo_link(s.pasta, email)
        for momento in ("inativa", "ativa"):
            with self.subTest(momento):
                resposta = s.chamar(f"{email}|{OUTRA}|CADASTRO")
                self.assertEqual(resposta.split("|")[0], "CADASTRADO")
                self.assertIn("Este e-mail já está cadastrado.", resposta)
                self.assertEqual(ultimo_link(s.pasta, email), link, "nenhum e-mail novo")
                if momento == "inativa":
                    self.assertEqual(self.ativar(email)[0], 200)
                self.assertEqual(s.chamar(f"{gerar_md5(email)}|{SENHA}|CONSULTA"), "OK")
                self.assertEqual(s.chamar(f"{gerar_md5(email)}|{OUTRA}|CONSULTA"), "SENHA")

    def test_senhas_erradas_demais_esperam(self):
        s = self.servidor
        for email in ("gil@exemplo.com", "hugo@exemplo.com"):
            s.chamar(f"{email}|{SENHA}|CADASTRO")
            s.comando("ativar", email)
        gil, hugo = gerar_md5("gil@exemplo.com"), gerar_md5("hugo@exemplo.com")
        self.assertEqual([s.chamar(f"{gil}|{OUTRA}|CONSULTA") for _ in range(10)], ["SENHA"] * 10)
        for nome, mensagem in [("senha certa", f"{gil}|{SENHA}|CONSULTA"), ("senha errada", f"{gil}|{OUTRA}|CONSULTA"),
                               ("reenvio", f"gil@exemplo.com|{SENHA}|REENVIA_EMAIL")]:
            with self.subTest(nome):
                codigo, texto = s.chamar(mensagem).split("|")
                self.assertEqual(codigo, "LIMITE")
                self.assertRegex(texto, r"^Muitas tentativas\. Tente de novo em 1[45] minutos\.$")
        self.assertEqual(s.chamar(f"{hugo}|{SENHA}|CONSULTA"), "OK", "outra conta não espera")

    def test_reenvio_so_para_conta_inativa_com_a_senha_certa(self):
        s = self.servidor
        email = "caio@exemplo.com"
        s.chamar(f"{email}|{SENHA}|CADASTRO")
        primeiro = ultimo_link(s.pasta, email)
        s.chamar(f"{email}|{OUTRA}|REENVIA_EMAIL")
        self.assertEqual(ultimo_link(s.pasta, email), primeiro, "senha errada não reenvia")
        s.chamar(f"{email}|{SENHA}|REENVIA_EMAIL")
        segundo = ultimo_link(s.pasta, email)
        self.assertNotEqual(segundo, primeiro)
        self.assertEqual(s.get(primeiro)[0], 404)
        # Five mails per hour at most: three more go out, the next ones do not.
        for _ in range(5):
            s.chamar(f"{email}|{SENHA}|REENVIA_EMAIL")
        quinto = ultimo_link(s.pasta, email)
        self.assertIn("limite de 5 e-mails por hora", s.texto_log())
        self.assertEqual(s.get(quinto)[0], 200)
        self.assertEqual(s.chamar(f"no.account@exemplo.com|{SENHA}|REENVIA_EMAIL").split("|")[0], "CADASTRO")

    def test_email_com_brancos_ou_outra_caixa_e_outra_conta(self):
        s = self.servidor
        s.chamar(f"davi@exemplo.com|{SENHA}|CADASTRO")
        for variante in (" davi@exemplo.com", "Davi@exemplo.com"):
            with self.subTest(email=variante):
                self.assertEqual(s.chamar(f"{gerar_md5(variante)}|{SENHA}|CONSULTA"), "CADASTRO")

    def test_movimento_exige_conta_ativa(self):
        s = self.servidor
        s.chamar(f"eva@exemplo.com|{SENHA}|CADASTRO")
        falha = s.chamar("eva@exemplo.com|TEXT|MOVIMENTO|XML")
        self.assertEqual(falha[0], "falha")
        self.assertEqual(s.comando("ativar", "EVA@exemplo.com").returncode, 0)
        self.assertEqual(s.chamar("eva@exemplo.com|TEXT|MOVIMENTO|XML"), "OK")
        self.assertEqual(s.usuarios()["eva@exemplo.com"], ("ativa", 1))
        self.assertEqual(s.comando("ativar", "ninguem@exemplo.com").returncode, 1)

    def test_verificar_o_armazem_em_uso(self):
        r = self.servidor.comando("--verificar")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("nenhuma migração pendente", r.stdout)

    def test_banco_reiniciado_nao_derruba_o_servico(self):
        if not self.pg:
            self.skipTest("só com PostgreSQL")
        s = self.servidor
        s.chamar(f"fabi@exemplo.com|{SENHA}|CADASTRO")
        self.pg.iniciar("restart")
        time.sleep(2.5)   # past the idle time after which a connection is checked
        for _ in range(10):   # every worker thread of the server had a connection
            self.assertEqual(s.chamar(f"{gerar_md5('fabi@exemplo.com')}|{SENHA}|CONSULTA"), "INATIVO")


if __name__ == "__main__":
    unittest.main()
