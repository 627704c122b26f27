// The fast scanner of sheet parts against the full XML reader: for the XML spreadsheets
// write it gives the same events (names, the attributes the reader asks for, texts with
// their references decoded), wherever the pieces it reads happen to end; anything else it
// leaves to the full reader.

#include "xls/erro_xls.h"
#include "xlsx/eventos_xml.h"

#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {

using xlsx::EventosXml;

// Opening shared by every test part: the XML declaration, a newline and the worksheet start tag
// with its default namespace; callers append a body and the closing worksheet tag.
const char *kCabecalho = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\n"
                         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

// A package holding one part, xl/worksheets/sheet1.xml, stored as it is.
QString pacoteCom(const QTemporaryDir &pasta, const QByteArray &xml)
{
    // The counter gives each package its own file name within the directory, so each call writes a
    // fresh file: p1.xlsx, then p2.xlsx, and so on.
    static int n = 0;
    const QString caminho = pasta.filePath(QStringLiteral("p%1.xlsx").arg(++n));
    int erro = 0;
    zip_t *z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    auto *dados = new QByteArray(xml); // kept until zip_close has written it
    zip_source_t *fonte = zip_source_buffer(z, dados->constData(), zip_uint64_t(dados->size()), 0);
    const zip_int64_t indice = zip_file_add(z, "xl/worksheets/sheet1.xml", fonte, ZIP_FL_OVERWRITE);
    zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_STORE, 0); // no ratio to refuse
    zip_close(z);
    // Freed only after zip_close, because the source was made over this buffer with no freeing
    // flag, and close is when its bytes are read.
    delete dados;
    return caminho;
}

// The events as text, consecutive texts joined; a start element shows the attributes the
// reader asks for.
QStringList eventos(EventosXml &xml)
{
    QStringList lista;
    QByteArray texto;
    // Texts are gathered into one «…» entry, so two readers that split the same text into
    // different numbers of text events still compare equal; an empty run adds nothing.
    const auto fecharTexto = [&] {
        if (!texto.isEmpty())
            lista << QStringLiteral("«%1»").arg(QString::fromUtf8(texto));
        texto.clear();
    };
    while (xml.proximo()) {
        // The name is taken for every event, although only start and end events use it.
        const QString nome = QString::fromUtf8(xml.nome().data(), qsizetype(xml.nome().size()));
        if (xml.tipo() == EventosXml::Texto) {
            texto += QByteArray(xml.conteudo().data(), qsizetype(xml.conteudo().size()));
            continue;
        }
        // Any start or end event closes the pending text run first, so the text stays before the
        // tag that follows it.
        fecharTexto();
        if (xml.tipo() == EventosXml::Fim) {
            lista << QStringLiteral("</%1>").arg(nome);
            continue;
        }
        QString inicio = QLatin1Char('<') + nome;
        // Only these names are looked up, and a lookup that comes back empty is left out, so an
        // absent attribute and an empty one print alike. For example, <row r="1" ht="15"> prints
        // as "<row r=1 ht=15>".
        for (const char *a : {"r", "s", "t", "ref", "space", "dyDescent", "ht"}) {
            const std::string_view v = xml.atributo(a);
            if (!v.empty())
                inicio +=
                    QStringLiteral(" %1=%2").arg(QLatin1String(a), QString::fromUtf8(v.data(), qsizetype(v.size())));
        }
        lista << inicio + QLatin1Char('>');
    }
    // Flushes a text that runs to the end of the part with no tag after it.
    fecharTexto();
    return lista;
}

// A ForaDaVarredura thrown while the scanner is opened or read is not caught here; it passes to
// the test.
QStringList pelaVarredura(const QString &arquivo)
{
    const xlsx::PacoteZip pacote(arquivo);
    const auto v = xlsx::abrirVarredura(pacote, QStringLiteral("xl/worksheets/sheet1.xml"));
    return eventos(*v);
}

// A reader error is not thrown on: its message goes into erro and an empty list is returned, so a
// later comparison cannot pass by chance.
QStringList peloLeitorCompleto(const QString &arquivo, QString &erro)
{
    const xlsx::PacoteZip pacote(arquivo);
    xlsx::EventosDeXmlParte completo(pacote, QStringLiteral("xl/worksheets/sheet1.xml"));
    try {
        return eventos(completo);
    } catch (const xls::ErroXls &e) {
        erro = e.mensagem();
        return {};
    }
}

} // namespace

class TesteVarredura : public QObject {
    Q_OBJECT

    QTemporaryDir pasta_;

private slots:
    // Each row holds a sheet body and whether the scanner must read it; true means its events must
    // equal the full reader's, and false means it must throw ForaDaVarredura.
    void mesmosEventos_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("varrida"); // false: left to the full reader
        const auto caso = [](const char *nome, const QByteArray &corpo, bool varrida) {
            QTest::newRow(nome) << corpo << varrida;
        };
        // The references cover decimal and hex forms, a character outside the basic plane and all
        // five predefined entities.
        caso(
            "referências em <v> e <t>",
            R"(<sheetData><row r="1"><c r="A1"><v>1&#46;5</v></c><c r="B1" t="inlineStr"><is><t>a &amp; b &#233; &#xE9; &#x1F600; &lt;&gt;&quot;&apos;</t></is></c></row></sheetData>)",
            true);
        caso("xml:space e brancos",
             "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  dois \t "
             "</t></is></c></row></sheetData>",
             true);
        caso(
            "texto rico com guia fonética",
            R"(<sheetData><row><c t="inlineStr"><is><r><rPr><b/><sz val="11"/></rPr><t>ri</t></r><r><t>ca</t></r><rPh sb="0" eb="1"><t>x</t></rPh></is></c></row></sheetData>)",
            true);
        caso(
            "prefixos declarados",
            R"(<x:sheetData xmlns:x="urn:a" xmlns:x14ac="urn:b"><x:row r="2" x14ac:dyDescent="0.25"><x:c r="A2" s="3"><x:v>7</x:v></x:c></x:row></x:sheetData>)",
            true);
        // Tabs and line ends inside the attribute value and inside the text, plus a &#13;
        // reference, must come out as the full reader gives them.
        caso("fins de linha e brancos em atributos",
             "<sheetData><row r=\"1\" ht='1\t5\r\n'><c r=\"A1\" "
             "t=\"str\"><f>A2&amp;\"x\"</f><v>um\r\ndois\rtrês&#13;</v></c></row></sheetData>",
             true);
        caso("> e aspas dentro de atributos", "<mergeCells><mergeCell ref='A1:B2\"&gt;' /></mergeCells>", true);
        // From here on, each row holds something the scanner must hand to the full reader rather
        // than read itself.
        caso("comentário", "<sheetData><!-- nota --><row r=\"1\"/></sheetData>", false);
        caso("CDATA", "<sheetData><row><c t=\"str\"><v><![CDATA[a<b]]></v></c></row></sheetData>", false);
        caso("instrução de processamento", "<sheetData><?pi x?></sheetData>", false);
        caso("prefixo não declarado", "<sheetData><y:row/></sheetData>", false);
        caso("marcas trocadas", "<sheetData><row></linha></sheetData>", false);
        caso("entidade desconhecida", "<sheetData><row><c><v>&nbsp;</v></c></row></sheetData>", false);
        caso("atributo repetido", R"(<sheetData><row r="1" r="2"/></sheetData>)", false);
        caso("UTF-8 inválido", "<sheetData><row><c><v>\xC3\x28</v></c></row></sheetData>", false);
        caso("caractere de controle", "<sheetData><row><c><v>\x01</v></c></row></sheetData>", false);
        caso("]]> no texto", "<sheetData><row><c><v>a]]>b</v></c></row></sheetData>", false);
        caso("atributos colados", R"(<sheetData><row r="1"s="2"/></sheetData>)", false);
    }

    // The full reader runs first and records any error. A scanner that gives up must only do so on
    // rows marked false. A scanner that succeeds must be on a row marked true, the full reader
    // must have had no error, and the two event lists must match.
    void mesmosEventos()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, varrida);
        const QString arquivo = pacoteCom(pasta_, kCabecalho + corpo + "</worksheet>");
        QString erro;
        const QStringList esperados = peloLeitorCompleto(arquivo, erro);
        try {
            const QStringList obtidos = pelaVarredura(arquivo);
            QVERIFY2(varrida, "a varredura leu o que deveria deixar para o leitor completo");
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QCOMPARE(obtidos, esperados);
        } catch (const xlsx::ForaDaVarredura &) {
            QVERIFY2(!varrida, "a varredura desistiu de XML comum");
        }
    }

    // Entity declarations are never expanded: the scanner leaves the document type to the
    // full reader, which refuses it.
    void tipoDeDocumentoRecusado()
    {
        // The document type declares an entity that the body uses. The scanner must refuse it, and
        // the full reader's error must mention DTD.
        const QString arquivo =
            pacoteCom(pasta_, R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY e "x">]><worksheet>&e;</worksheet>)");
        QVERIFY_THROWS_EXCEPTION(xlsx::ForaDaVarredura, pelaVarredura(arquivo));
        QString erro;
        peloLeitorCompleto(arquivo, erro);
        QVERIFY2(erro.contains(QStringLiteral("DTD")), qPrintable(erro));
    }

    // The part is read in pieces of 256 KiB: tags, references, multi-byte characters and
    // line ends cut at every offset come out whole.
    void pedacosCortadosEmQualquerPonto()
    {
        // The snippet has a prefixed attribute, a two-byte, a four-byte reference and a CRLF that
        // a cut could split.
        const QByteArray trecho =
            R"(<row r="9" x14ac:dyDescent="0.25"><c r="A9" t="inlineStr"><is><t xml:space="preserve">é&amp;&#x1F600;)"
            "\r\n"
            R"(ç</t></is></c><c r="B9" s="12"><v>123.5</v></c></row>)";
        // Each offset moves the 1 << 18 byte mark through the snippet. At 0 the padded prefix is
        // exactly 262144 bytes, so the first snippet starts on the mark; at k the mark falls k
        // bytes into it. The last two offsets reach into the second copy.
        for (int deslocamento = 0; deslocamento <= trecho.size() + 2; ++deslocamento) {
            // Declares the x14ac prefix that the snippet uses and opens sheetData.
            QByteArray xml = QByteArray(kCabecalho).replace("main\">", "main\" xmlns:x14ac=\"urn:x\"><sheetData>");
            // Spaces pad the part so that the prefix plus padding totals 262144 minus the offset.
            xml += QByteArray((1 << 18) - xml.size() - deslocamento, ' ');
            xml += trecho + trecho + "</sheetData></worksheet>";
            const QString arquivo = pacoteCom(pasta_, xml);
            QString erro;
            const QStringList esperados = peloLeitorCompleto(arquivo, erro);
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QCOMPARE(pelaVarredura(arquivo), esperados);
        }
    }

    // A text too long for the window is left to the full reader.
    void textoAlemDaJanela()
    {
        // A single <v> of 9 << 20 bytes, 9 MiB, is one text with no tag inside it.
        const QString arquivo =
            pacoteCom(pasta_, kCabecalho + QByteArray("<sheetData><row><c t=\"str\"><v>") + QByteArray(9 << 20, 'a')
                                  + "</v></c></row></sheetData></worksheet>");
        QVERIFY_THROWS_EXCEPTION(xlsx::ForaDaVarredura, pelaVarredura(arquivo));
    }
};

QTEST_GUILESS_MAIN(TesteVarredura)
#include "teste_varredura.moc"
