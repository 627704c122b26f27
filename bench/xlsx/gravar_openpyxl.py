#!/usr/bin/python3
"""The reference job (see ../shared/bench/README.md) written as an .xlsx workbook, every
cell a text, with openpyxl in write-only mode.
usage: gravar_openpyxl.py CLIENTES.csv SAIDA.xlsx"""
import csv
import sys
import openpyxl

wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Planilha1')
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    r = csv.reader(f)
    h = next(r)
    ix = {n: i for i, n in enumerate(h)}
    ws.append(['pais', 'id', 'NOME', 'data_nasc', 'salario', 'uf'])
    for row in r:
        d = row[ix['nascimento']]
        ws.append(['Brasil', row[ix['id']], row[ix['nome']].upper(), d[6:10] + '-' + d[3:5] + '-' + d[0:2],
                   row[ix['salario']], row[ix['uf']]])
wb.save(sys.argv[2])
