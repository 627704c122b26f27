#!/usr/bin/python3
"""Helper of the workbook writer tests, run with the system Python (xlrd, xlwt).

  conferir_com_pares.py despejar ARQUIVO.xls   -> JSON on stdout: every sheet as xlrd reads it
  conferir_com_pares.py xlwt ARQUIVO.xls       -> writes a small workbook with xlwt
"""
import json
import sys


def despejar(caminho):
    import xlrd
    livro = xlrd.open_workbook(caminho, formatting_info=True)
    folhas = []
    for folha in livro.sheets():
        celulas = {}
        tipos = set()
        formatos = set()
        for r in range(folha.nrows):
            for c in range(folha.ncols):
                cel = folha.cell(r, c)
                if cel.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                tipos.add(cel.ctype)
                formatos.add(livro.format_map[livro.xf_list[cel.xf_index].format_key].format_str)
                valor = cel.value
                if isinstance(valor, float) and valor.is_integer():
                    valor = int(valor)
                celulas["%d,%d" % (r, c)] = str(valor)
        folhas.append({
            "nome": folha.name,
            "linhas": folha.nrows,
            "colunas": folha.ncols,
            "so_texto": tipos <= {xlrd.XL_CELL_TEXT},
            "celulas": celulas,
            "formatos": sorted(formatos),
            "larguras": {str(c): info.width for c, info in folha.colinfo_map.items()},
            "ricos": {"%d,%d" % k: v for k, v in folha.rich_text_runlist_map.items()},
        })
    selecionadas = [folha.name for folha in livro.sheets() if folha.sheet_selected]
    json.dump({"folhas": folhas, "selecionadas": selecionadas}, sys.stdout, ensure_ascii=False, sort_keys=True)


def gravar_xlwt(caminho):
    import xlwt
    livro = xlwt.Workbook(encoding="utf-8")
    a = livro.add_sheet("Dados")
    a.write(0, 0, "Nome")
    a.write(0, 1, "Valor")
    a.write(1, 0, "Ação")
    a.write(1, 1, 42)
    a.write(2, 0, "Café")
    a.write(2, 1, 1.5)
    a.col(0).width = 4000
    b = livro.add_sheet("planilha2")  # taken, whatever the case
    for r in range(300):  # enough rows for the row blocks an index points at
        b.write(r, 0, "linha %d" % r)
        b.write(r, 1, r)
    livro.save(caminho)


if __name__ == "__main__":
    modo, arquivo = sys.argv[1], sys.argv[2]
    if modo == "despejar":
        despejar(arquivo)
    elif modo == "xlwt":
        gravar_xlwt(arquivo)
    else:
        sys.exit("modo desconhecido: " + modo)
