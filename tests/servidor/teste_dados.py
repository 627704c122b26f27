"""The template table of the data service on a real server: inserts, the whole list,
updates in place, refusals that store nothing, the shared credentials, and layout texts
that must come back character for character. Runs on SQLite, or on a throw-away
PostgreSQL cluster when PLANDORA_TESTE_BANCO=postgresql."""

import os
import unittest

from apoio import CasoComServidor, pedir_dados

CONSULTA = {"sql": "select * from template"}


def lote(*alteracoes):
    return {"tabela": "template", "chave": "ID", "alteracoes": list(alteracoes)}


def inserir(**valores):
    return {"tipo": "inserir", "valores": valores}


class Dados(CasoComServidor):
    def pedir(self, operacao, corpo, **kw):
        return pedir_dados(self.servidor, operacao, corpo, **kw)

    def aplicar(self, *alteracoes):
        status, r = self.pedir("aplicar", lote(*alteracoes))
        self.assertEqual(status, 200, r)
        return r["ids"]

    def linhas(self):
        status, r = self.pedir("consulta", CONSULTA)
        self.assertEqual(status, 200, r)
        nomes = [c["nome"] for c in r["colunas"]]
        return {l[0]: dict(zip(nomes, l)) for l in r["linhas"]}

    def test_inserir_listar_alterar_no_lugar(self):
        [a] = self.aplicar(inserir(NOME="Clientes", ID_USUARIO=1, FORMATO_ENTRADA="TEXT", FORMATO_SAIDA="SQL",
                                   SEPARADOR="1", DELIMITADOR="2", INSERIR_CAMPOS="S", CONFIGURACOES="5,1\r\n"))
        [b] = self.aplicar(inserir(NOME="Clientes 2", ID_USUARIO=1))
        self.assertNotEqual(a, b, "a second save of a new template is a second row")
        antes = self.linhas()
        self.assertEqual(antes[a]["FORMATO_SAIDA"], "SQL")
        self.assertEqual(antes[a]["ID_USUARIO"], 1)
        self.assertIsNone(antes[b]["CONFIGURACOES"])

        self.assertEqual(self.aplicar({"tipo": "alterar", "ID": a, "valores": {"FORMATO_SAIDA": "TEXT"}}), [a])
        depois = self.linhas()
        self.assertEqual(len(depois), len(antes))
        self.assertEqual(depois[a]["FORMATO_SAIDA"], "TEXT")
        self.assertEqual(depois[a]["NOME"], "Clientes", "columns not sent stay as stored")
        self.assertEqual(depois[b], antes[b])

    def test_recusas_nada_gravam(self):
        [existente] = self.aplicar(inserir(NOME="intocado"))
        antes = self.linhas()
        casos = [
            ("nome longo", lote(inserir(NOME="n" * 201)), 400, "NOME"),
            ("separador de dois", lote(inserir(SEPARADOR="12")), 400, "SEPARADOR"),
            ("md5 longo", lote(inserir(MD5_NOME="a" * 33)), 400, "MD5_NOME"),
            ("ID gravado", lote(inserir(ID=7)), 400, "ID"),
            ("coluna estranha", lote(inserir(SENHA="x")), 400, "SENHA"),
            ("usuário negativo", lote(inserir(ID_USUARIO=-1)), 400, "ID_USUARIO"),
            # The good insert before the bad one is not kept either.
            ("lote misto", lote(inserir(NOME="bom"), inserir(FORMATO_SAIDA="EXCELENTE!!")), 400, "FORMATO_SAIDA"),
            ("ID que não existe", lote({"tipo": "alterar", "ID": existente, "valores": {"NOME": "mudou"}},
                                     {"tipo": "alterar", "ID": 999999, "valores": {"NOME": "x"}}), 409, "999999"),
            ("outra tabela", {"tabela": "contas", "chave": "ID", "alteracoes": []}, 400, "template"),
        ]
        for nome, corpo, status, citado in casos:
            with self.subTest(nome):
                s, r = self.pedir("aplicar", corpo)
                self.assertEqual((s, r["sucesso"]), (status, False), r)
                self.assertIn(citado, r["erro"])
        s, r = self.pedir("consulta", {"sql": "select * from contas"})
        self.assertEqual((s, r["sucesso"]), (400, False))
        s, r = self.pedir("consulta", b"{nao e json")
        self.assertEqual(s, 400)
        self.assertEqual(self.linhas(), antes)


    def test_configuracoes_voltam_iguais(self):
        casos = {
            "CR sem LF": "5,2\r\n0,1,a\rb\r\n",
            "LF sem CR": "0,1,a\nb\r\n",
            "tab e backspace": "0,1,a\tb\x08c\r\n",
            "vírgulas em máscara": "3,1,[#,##0.00]/100\r\n",
            "caractere nulo": "0,1,a\x00b\x01\r\n",
            "acentos": "0,0,Formatação ção ÇÃO €\r\n",
            "10 MB": ("0,1," + "ação;\t\r\n" * 1_200_000)[:10_000_000],
        }
        ids = {nome: self.aplicar(inserir(NOME=nome, CONFIGURACOES=texto))[0] for nome, texto in casos.items()}
        linhas = self.linhas()
        for nome, texto in casos.items():
            with self.subTest(nome):
                self.assertTrue(linhas[ids[nome]]["CONFIGURACOES"] == texto)


if __name__ == "__main__":
    unittest.main()
