#!/usr/bin/env python3
"""Checks the layers of src/: a file includes only headers of its own folder or of the
folders its folder links (directly or through them, as the folders' CMakeLists.txt say),
and only the folders that link Qt Widgets include a Widgets header.

    verificar_camadas.py RAIZ     prints each offence; status 1 when there is any

It first checks itself on a small tree with one offence of each kind."""
import glob
import os
import re
import sys
import tempfile

LIGACAO = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
INCLUSAO = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def grafo(src):
    """Each folder's libraries, and whether it links Qt Widgets."""
    ligacoes, widgets = {}, {}
    for cmake in glob.glob(os.path.join(src, "*", "CMakeLists.txt")):
        pasta = os.path.basename(os.path.dirname(cmake))
        texto = open(cmake, encoding="utf-8").read()
        corpo = " ".join(LIGACAO.findall(texto))
        ligacoes[pasta] = set(re.findall(r"plandora::(\w+)", corpo)) - {pasta, "avisos"}
        widgets[pasta] = "Qt6::Widgets" in corpo
    return ligacoes, widgets


def fecho(ligacoes, pasta, vistas=None):
    vistas = set() if vistas is None else vistas
    for outra in ligacoes.get(pasta, ()):
        if outra not in vistas:
            vistas.add(outra)
            fecho(ligacoes, outra, vistas)
    return vistas


def cabecalhos_widgets():
    nomes = set()
    for pasta in glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets"):
        nomes.update(os.listdir(pasta))
    if not nomes:
        sys.exit("Qt Widgets headers not found")
    return nomes


def verificar(src, widgets_qt):
    ligacoes, widgets = grafo(src)
    pastas = sorted(ligacoes)
    alcance = {p: fecho(ligacoes, p) | {p} for p in pastas}
    widgets_em = {p: any(widgets.get(q) for q in alcance[p]) for p in pastas}
    onde = {}  # header name -> folders that have it
    for pasta in pastas:
        for arquivo in os.listdir(os.path.join(src, pasta)):
            onde.setdefault(arquivo, set()).add(pasta)
    ofensas = []
    for pasta in pastas:
        for arquivo in sorted(glob.glob(os.path.join(src, pasta, "*.[ch]*"))):
            texto = open(arquivo, encoding="utf-8", errors="replace").read()
            nome = os.path.relpath(arquivo, src)
            for tipo, incluido in INCLUSAO.findall(texto):
                if tipo == "<":
                    base = incluido.split("/")[-1]
                    if (incluido.startswith("QtWidgets/") or base in widgets_qt) and not widgets_em[pasta]:
                        ofensas.append(f"{nome}: includes the Widgets header <{incluido}>")
                    continue
                partes = incluido.split("/")
                if len(partes) > 1 and partes[0] in alcance:
                    donos = {partes[0]}
                else:
                    donos = onde.get(partes[-1], set())
                if donos and not donos & alcance[pasta]:
                    ofensas.append(f"{nome}: includes \"{incluido}\" of {'/'.join(sorted(donos))}, "
                                   f"a layer {pasta} does not link")
    return ofensas


def autoteste(widgets_qt):
    with tempfile.TemporaryDirectory() as raiz:
        def escrever(caminho, texto):
            os.makedirs(os.path.dirname(os.path.join(raiz, caminho)), exist_ok=True)
            open(os.path.join(raiz, caminho), "w", encoding="utf-8").write(texto)
        escrever("baixa/CMakeLists.txt", "target_link_libraries(plandora_baixa PUBLIC Qt6::Core)")
        escrever("alta/CMakeLists.txt", "target_link_libraries(plandora_alta PUBLIC plandora::baixa Qt6::Widgets)")
        escrever("baixa/b.h", '#include "alta/a.h"\n#include <QLabel>\n#include <QString>\n')
        escrever("alta/a.h", '#include "b.h"\n#include <QWidget>\n')
        ofensas = verificar(raiz, widgets_qt)
        esperadas = 2
        if len(ofensas) != esperadas:
            sys.exit(f"self-check: {len(ofensas)} offences where {esperadas} were planted: {ofensas}")


def main():
    widgets_qt = cabecalhos_widgets()
    autoteste(widgets_qt)
    ofensas = verificar(os.path.join(sys.argv[1], "src"), widgets_qt)
    for ofensa in ofensas:
        print(ofensa)
    return 1 if ofensas else 0


if __name__ == "__main__":
    sys.exit(main())
