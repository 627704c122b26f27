"""The reference SQL job of bench/conversao.sh stored as a template on a server of the tests'
harness, for the benchmarks of the server's ports."""

import os

from apoio import pedir_dados

AQUI = os.path.dirname(os.path.abspath(__file__))


def template_referencia(servidor, nome="referencia"):
    """Stores the reference layout as an SQL template owned by the default account; its ID."""
    with open(os.path.join(AQUI, "layout_referencia.txt"), encoding="utf-8") as f:
        layout = f.read()
    if "\r" not in layout:
        layout = layout.replace("\n", "\r\n")
    status, r = pedir_dados(servidor, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [
        {"tipo": "inserir", "valores": {"NOME": nome, "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "SQL",
                                        "NOME_TABELA": "clientes", "SEPARADOR": "1", "DELIMITADOR": "1",
                                        "INSERIR_CAMPOS": "N", "CONFIGURACOES": layout}}]})
    assert status == 200, r
    return r["ids"][0]
