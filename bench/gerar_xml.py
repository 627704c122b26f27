#!/usr/bin/env python3
"""Turns the reference customer CSV into an XML file of the same records.

usage: gerar_xml.py IN.csv OUT.xml

<clientes> holds one <cliente id="N"> per CSV record, with one child element per CSV
column in the CSV's order (an empty value becomes an empty element), indented by two
blanks per level, UTF-8, LF line ends.
"""
import csv
import sys
from xml.sax.saxutils import escape, quoteattr


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8", newline="") as entrada, \
            open(sys.argv[2], "w", encoding="utf-8", newline="\n") as saida:
        leitor = csv.reader(entrada)
        campos = next(leitor)
        w = saida.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n<clientes>\n')
        for registro in leitor:
            w("  <cliente id=%s>\n" % quoteattr(registro[0]))
            for nome, valor in zip(campos, registro):
                if valor:
                    w("    <%s>%s</%s>\n" % (nome, escape(valor), nome))
                else:
                    w("    <%s/>\n" % nome)
            w("  </cliente>\n")
        w("</clientes>\n")


if __name__ == "__main__":
    main()
