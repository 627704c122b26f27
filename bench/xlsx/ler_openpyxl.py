#!/usr/bin/python3
"""The first sheet of a workbook into a list of rows, with openpyxl in read-only mode.
usage: ler_openpyxl.py PASTA.xlsx"""
import sys
import openpyxl

wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
linhas = [list(l) for l in wb.worksheets[0].iter_rows(values_only=True)]
print(len(linhas), 'linhas', file=sys.stderr)
