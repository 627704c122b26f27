#!/usr/bin/env python3
"""Writes electronic invoices (NF-e 4.00 and NFC-e layouts) for tests and benchmarks.

    gerar_notas.py nota ARQ [--itens N] [--modelo 55|65] [--duplicatas N] [--comentarios] [--proc] [--numero N]
    gerar_notas.py lote ARQ --mb M          # an enviNFe of invoices, about M megabytes
    gerar_notas.py mes PASTA [--notas N]    # a folder of one invoice per file

Every value is made up from the item and invoice numbers, so two runs give the same bytes.
"""
import argparse
import os

NS = "http://www.portalfiscal.inf.br/nfe"
DSIG = "http://www.w3.org/2000/09/xmldsig#"

PRODUTOS = [
    ("Parafuso sextavado 10mm", "73181500", "UN"),
    ("Arruela lisa 3/8\"", "73182200", "UN"),
    ("Cimento CP-II 50kg", "25232910", "SC"),
    ("Tinta acrílica branca 18L", "32091010", "LT"),
    ("Cabo flexível 2,5mm² & conector", "85444900", "M"),
]


def esc(texto):
    return texto.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def chave(numero, modelo):
    return "3524011234567800019%s0010000%05d1%08d" % (modelo, numero, numero)


def item(n, numero, comentarios):
    nome, ncm, unidade = PRODUTOS[(n - 1) % len(PRODUTOS)]
    quantidade = (n * 7) % 40 + 1
    unitario = "%.2f" % (1.5 + (n * 13 % 97) / 4)
    total = "%.2f" % (quantidade * float(unitario))
    simples = n % 3 != 0
    icms = (
        "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"
        if simples
        else "<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><vBCST>%s</vBCST>"
        "<pICMSST>18.00</pICMSST><vICMSST>0.00</vICMSST></ICMSSN202>" % total
    )
    nota = "<!-- item %d -->" % n if comentarios else ""
    return (
        '<det nItem="%d">%s<prod><cProd>P%04d</cProd><cEAN>SEM GTIN</cEAN><xProd>%s</xProd><NCM>%s</NCM>'
        "<CFOP>5102</CFOP><uCom>%s</uCom><qCom>%d.0000</qCom><vUnCom>%s</vUnCom><vProd>%s</vProd>"
        "<cEANTrib>SEM GTIN</cEANTrib><uTrib>%s</uTrib><qTrib>%d.0000</qTrib><vUnTrib>%s</vUnTrib><indTot>1</indTot>"
        "</prod><imposto><vTotTrib>%.2f</vTotTrib><ICMS>%s</ICMS><PIS><PISOutr><CST>49</CST><vBC>0.00</vBC>"
        "<pPIS>0.00</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>49</CST><vBC>0.00</vBC>"
        "<pCOFINS>0.00</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>\n"
        % (n, nota, n, esc(nome), ncm, unidade, quantidade, unitario, total, unidade, quantidade, unitario,
           float(total) * 0.3, icms),
        float(total),
    )


def nota(numero=1234, itens=2, modelo="55", duplicatas=3, comentarios=False, declaracao=True):
    corpo = []
    soma = 0.0
    for n in range(1, itens + 1):
        texto, valor = item(n, numero, comentarios)
        corpo.append(texto)
        soma += valor
    id_nota = "NFe" + chave(numero, modelo)
    dest = (
        "<dest><CNPJ>98765432000110</CNPJ><xNome>Construtora Modelo S.A.</xNome><enderDest><xLgr>Av. Central"
        "</xLgr><nro>1000</nro><xBairro>Centro</xBairro><cMun>3304557</cMun><xMun>Rio de Janeiro</xMun><UF>RJ</UF>"
        "<CEP>20040002</CEP></enderDest><indIEDest>1</indIEDest><IE>86123456</IE></dest>\n"
        if modelo == "55"
        else "<dest><CPF>12345678909</CPF><xNome>Maria da Silva</xNome><indIEDest>9</indIEDest></dest>\n"
    )
    cobr = ""
    if modelo == "55" and duplicatas:
        parcela = soma / duplicatas
        cobr = "<cobr><fat><nFat>%d</nFat><vOrig>%.2f</vOrig><vDesc>0.00</vDesc><vLiq>%.2f</vLiq></fat>" % (
            numero, soma, soma)
        for d in range(1, duplicatas + 1):
            cobr += "<dup><nDup>%03d</nDup><dVenc>2024-%02d-15</dVenc><vDup>%.2f</vDup></dup>" % (d, d + 1, parcela)
        cobr += "</cobr>\n"
    comentario = "<!-- gerado para teste: não é um documento fiscal -->\n" if comentarios else ""
    texto = (
        '<NFe xmlns="%s">\n%s<infNFe versao="4.00" Id="%s">\n'
        "<ide><cUF>35</cUF><cNF>%08d</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>%s</mod><serie>1</serie>"
        "<nNF>%d</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
        "<cMunFG>3550308</cMunFG><tpImp>%s</tpImp><tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe>"
        "<indFinal>%s</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>gerar_notas 1.0</verProc></ide>\n"
        "<emit><CNPJ>12345678000199</CNPJ><xNome>Comércio de Ferragens Exemplo Ltda</xNome>"
        "<xFant>Ferragens Exemplo</xFant><enderEmit><xLgr>Rua das Flores</xLgr><nro>42</nro><xBairro>Centro"
        "</xBairro><cMun>3550308</cMun><xMun>São Paulo</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit>"
        "<IE>111222333444</IE><CRT>1</CRT></emit>\n%s%s"
        "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vProd>%.2f</vProd><vNF>%.2f</vNF></ICMSTot></total>\n"
        "<transp><modFrete>%s</modFrete></transp>\n%s"
        "<pag><detPag><tPag>%s</tPag><vPag>%.2f</vPag></detPag></pag>\n"
        "<infAdic><infCpl>Documento emitido por ME ou EPP optante pelo Simples Nacional.</infCpl></infAdic>\n"
        "</infNFe>\n%s"
        '<Signature xmlns="%s"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/'
        'REC-xml-c14n-20010315"/><SignatureMethod Algorithm="%srsa-sha1"/><Reference URI="#%s"><Transforms>'
        '<Transform Algorithm="%senveloped-signature"/></Transforms><DigestMethod Algorithm="%ssha1"/>'
        "<DigestValue>q3Zk9tMxz1Hc8o0pYl2F7rW0aVQ=</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>TWFkZSB1cCBmb3IgYSB0ZXN0Lg==</SignatureValue><KeyInfo><X509Data><X509Certificate>"
        "MIIBszCCAVmgAwIBAgIUZXhlbXBsbw==</X509Certificate></X509Data></KeyInfo></Signature>\n</NFe>\n"
        % (NS, comentario, id_nota, numero, modelo, numero, "1" if modelo == "55" else "4",
           "0" if modelo == "55" else "1", dest, "".join(corpo), soma, soma, "0" if modelo == "55" else "9",
           cobr, "15" if modelo == "55" else "01", soma,
           "<infNFeSupl><qrCode><![CDATA[https://www.example.com/qrcode?p=%s|2|2|1|abc]]></qrCode>"
           "<urlChave>https://www.example.com/consulta</urlChave></infNFeSupl>\n" % chave(numero, modelo)
           if modelo == "65" else "",
           DSIG, DSIG, id_nota, DSIG, DSIG)
    )
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' if declaracao else "") + texto


def proc(texto, numero, modelo):
    corpo = texto.split("\n", 1)[1]
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<nfeProc xmlns="%s" versao="4.00">\n%s'
        '<protNFe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%s</chNFe>'
        "<dhRecbto>2024-01-15T10:31:02-03:00</dhRecbto><nProt>135240000012345</nProt><digVal>q3Zk9tMxz1Hc8o0pYl2F7rW0aVQ="
        "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>\n</nfeProc>\n"
        % (NS, corpo, chave(numero, modelo))
    )


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("tipo", choices=["nota", "lote", "mes"])
    argumentos.add_argument("destino")
    argumentos.add_argument("--itens", type=int, default=2)
    argumentos.add_argument("--modelo", default="55")
    argumentos.add_argument("--duplicatas", type=int, default=3)
    argumentos.add_argument("--numero", type=int, default=1234)
    argumentos.add_argument("--comentarios", action="store_true")
    argumentos.add_argument("--proc", action="store_true")
    argumentos.add_argument("--mb", type=int, default=500)
    argumentos.add_argument("--notas", type=int, default=30)
    a = argumentos.parse_args()
    if a.tipo == "nota":
        texto = nota(a.numero, a.itens, a.modelo, a.duplicatas, a.comentarios)
        if a.proc:
            texto = proc(texto, a.numero, a.modelo)
        with open(a.destino, "w", encoding="utf-8") as saida:
            saida.write(texto)
    elif a.tipo == "mes":
        os.makedirs(a.destino, exist_ok=True)
        for n in range(1, a.notas + 1):
            with open(os.path.join(a.destino, "nfe_%04d.xml" % n), "w", encoding="utf-8") as saida:
                saida.write(proc(nota(1000 + n, 1 + n % 4, "55", n % 3), 1000 + n, "55"))
    else:
        limite = a.mb * 1024 * 1024
        with open(a.destino, "w", encoding="utf-8") as saida:
            saida.write('<?xml version="1.0" encoding="UTF-8"?>\n<enviNFe xmlns="%s" versao="4.00">'
                        "<idLote>1</idLote><indSinc>0</indSinc>\n" % NS)
            escrito, numero = 0, 1
            while escrito < limite:
                texto = nota(numero, 1 + numero % 20, "55", numero % 4, declaracao=False)
                saida.write(texto)
                escrito += len(texto.encode("utf-8"))
                numero += 1
            saida.write("</enviNFe>\n")


if __name__ == "__main__":
    main()
