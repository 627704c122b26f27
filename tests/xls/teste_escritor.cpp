// The workbook writer, checked against independent readers run as processes: xlrd
// (through conferir_com_pares.py) and LibreOffice's CSV export.

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "xls/escritor_xls.h"
#include "xls/registros_biff.h"
#include "csv_libreoffice.h"
#include "teste_escritor_apoio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <map>
#include <string>

using namespace xls;
using namespace teste_xls;

namespace {

// The non-empty cells of a CSV file LibreOffice wrote, keyed "row,column".
Celulas celulasDoCsv(const QString &arquivo)
{
    // A file that cannot be opened yields an empty map. Callers in this file only pass CSV paths
    // they have just checked exist.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const std::vector<QStringList> linhas = lerCsv(QString::fromUtf8(f.readAll()));
    Celulas r;
    for (std::size_t l = 0; l < linhas.size(); ++l)
        for (qsizetype c = 0; c < linhas[l].size(); ++c)
            if (!linhas[l][c].isEmpty())
                r[QStringLiteral("%1,%2").arg(l).arg(c)] = linhas[l][c];
    return r;
}

// Every sheet of the workbook through LibreOffice's CSV export (one file per sheet).
Folhas lerComLibreOffice(const QString &arquivo, const QStringList &nomes)
{
    QTemporaryDir dir;
    // Points soffice at a profile inside the temporary directory as a file URL. The run never
    // touches the user's own profile, and the profile is removed when dir goes out of scope.
    const QString perfil = QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString();
    const QString saida = dir.filePath(QStringLiteral("csv"));
    // The result of rodar is not looked at. A failed export shows up as missing CSV files, so the
    // map returned has fewer sheets, which the callers check through its size.
    rodar(QStringLiteral("soffice"),
          {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + perfil,
           QStringLiteral("--convert-to"),
           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
           QStringLiteral("--outdir"), saida, arquivo});
    Folhas r;
    const QString base = QFileInfo(arquivo).completeBaseName();
    for (const QString &nome : nomes) {
        // Each sheet goes to BASE-SHEET.csv. For example, nova.xls with a sheet Planilha1 gives
        // csv/nova-Planilha1.csv. A name with no file is left out of the result rather than given
        // as an empty sheet.
        const QString csv = saida + u'/' + base + u'-' + nome + QStringLiteral(".csv");
        if (QFileInfo::exists(csv))
            r[nome] = celulasDoCsv(csv);
    }
    return r;
}

// Every INDEX record of every sheet must point at the DBCELL records of that sheet.
bool indicesApontamDbcell(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()),
                                      std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    while (leitor.proximo(r)) {
        // 0x020B is the INDEX record. A stream with no INDEX record passes, because the function
        // then returns true.
        if (r.id != 0x020B)
            continue;
        // The u32 values from offset 16 on, four bytes each, are positions inside this same
        // stream. Each must fall on a record whose first two bytes are the DBCELL id 0x00D7 and
        // leave room for its 4-byte header.
        for (std::size_t i = 16; i + 4 <= r.dados.size(); i += 4) {
            const uint32_t pos = lerU32(r.dados, i);
            if (pos + 4 > wb.size() || lerU16(wb, pos) != 0x00D7)
                return false;
        }
    }
    return true;
}

// Sheet ids of the TABID record (empty when there is none).
QList<int> idsDasPlanilhas(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()),
                                      std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    QList<int> ids;
    // Reading stops at the first EOF record (0x000A), which closes the globals, so sheet
    // substreams are never scanned. Every TABID record found before it adds its u16 ids in order.
    while (leitor.proximo(r) && r.id != 0x000A)
        if (r.id == 0x013D)
            for (std::size_t i = 0; i + 2 <= r.dados.size(); i += 2)
                ids << lerU16(r.dados, i);
    return ids;
}

// The sheet the workbook opens on (WINDOW1's active tab) and how many tabs are selected.
QPair<int, int> planilhaAtiva(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()),
                                      std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    // Only the first WINDOW1 record that is 16 bytes or longer counts. The u16 at offset 10 is the
    // active tab and the one at 14 the number of selected tabs. Without one, the result is {-1,
    // -1}.
    while (leitor.proximo(r) && r.id != 0x000A)
        if (r.id == 0x003D && r.dados.size() >= 16)
            return {lerU16(r.dados, 10), lerU16(r.dados, 14)};
    return {-1, -1};
}

// The cell formats (XF records) of the globals come one after the other.
bool formatosJuntos(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()),
                                      std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    int trechos = 0;
    uint16_t anterior = 0;
    // Counts runs of consecutive XF records in the globals. The ids XF, XF, FONT, XF make two runs
    // and fail; a globals section with no XF at all also fails.
    while (leitor.proximo(r) && r.id != 0x000A) {
        if (r.id == 0x00E0 && anterior != 0x00E0)
            ++trechos;
        anterior = r.id;
    }
    return trechos == 1;
}

// The EXTSST buckets point, in increasing order, inside the SST and CONTINUE records
// (Excel uses them to find strings without reading the whole table).
bool extsstConsistente(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()),
                                      std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    std::size_t sst = 0;
    while (leitor.proximo(r)) {
        // Keeps the position of the latest SST record, meaning where its header starts. Each
        // bucket's offsets below are measured against it.
        if (r.id == 0x00FC)
            sst = r.posicao;
        if (r.id != 0x00FF)
            continue;
        // The EXTSST must have strings-per-bucket of at least 8 and a body of 2 bytes plus whole
        // 8-byte buckets. Only the first EXTSST is judged, and a stream without one fails.
        if (sst == 0 || r.dados.size() < 10 || lerU16(r.dados, 0) < 8 || (r.dados.size() - 2) % 8 != 0)
            return false;
        // The first bucket must name the first string right after the SST's 4-byte header and 8
        // bytes of counts. With the SST at 1000, that means ib = 1012 and cb = 12.
        if (lerU32(r.dados, 2) != sst + 12 || lerU16(r.dados, 6) != 12)
            return false;
        uint32_t anterior = 0;
        for (std::size_t i = 2; i + 8 <= r.dados.size(); i += 8) {
            const uint32_t ib = lerU32(r.dados, i);
            const uint16_t cb = lerU16(r.dados, i + 4);
            // ib is the string's stream position and cb its offset inside the record, so ib - cb
            // is where that record starts. It must be the SST itself or a CONTINUE (0x003C) after
            // it, and cb must lie within that record's header plus length.
            const std::size_t registro = ib - cb;
            if (ib <= anterior || cb < 4 || registro + 4 > wb.size() || registro < sst)
                return false;
            const uint16_t id = lerU16(wb, registro);
            if ((id != 0x00FC && id != 0x003C) || cb >= 4 + lerU16(wb, registro + 2))
                return false;
            anterior = ib;
        }
        return true;
    }
    return false;
}

} // namespace

// Qt Test runs every private slot as a test. A slot whose name ends in _data supplies the rows of
// the slot with the same name.
class TesteEscritor : public QObject {
    Q_OBJECT

private slots:
    void pastaNovaLidaPorPares();
    void acrescimosLidosPorPares();
    void acrescentarAPastaDeOutroPrograma_data();
    void acrescentarAPastaDeOutroPrograma();
};

void TesteEscritor::pastaNovaLidaPorPares()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nova.xls"));

    FonteTabela a;
    // "00042", "1,5", "=1+1" and "1E5" look like numbers or a formula. soTexto and the single "@"
    // format below require that xlrd still finds them as text.
    a.definir(0, 0, "00042");
    a.definir(0, 1, "1,5");
    a.definir(0, 2, "Ação É ü");   // Latin-1, stored one byte per character
    a.definir(0, 3, "€ 日本語 😀"); // beyond Latin-1 and beyond the BMP
    a.definir(0, 5, " espaços  "); // column 4 stays empty
    a.definir(1, 0, "=1+1");
    a.definir(1, 1, "aspas \"duplas\", vírgula");
    a.definir(1, 2, "quebra\nde linha");
    a.definir(1, 3, "1E5");
    // Long texts that must be split over several records, one byte and two bytes a character.
    a.definir(2, 0, repetir("x", kMaxCaracteresCelula));
    a.definir(2, 1, repetir("日", 9000));
    a.definir(2, 2, repetir("é", 20000));
    // Thousands of distinct strings, repeated ones and empty rows between them.
    for (int l = 4; l < 3004; ++l) {
        a.definir(l, 0, "texto número " + std::to_string(l));
        a.definir(l, 1, l % 3 ? "repetido" : "Ünïcödé " + std::to_string(l));
        if (l % 500 == 0)
            a.definir(l, 7, "000" + std::to_string(l));
    }
    FonteTabela b;
    b.definir(0, 0, "repetido");
    b.definir(3, 2, "segunda");

    gravarPastaNova(arquivo, {&a, &b});

    const LidoXlrd lido = lerComXlrd(arquivo);
    QVERIFY(lido.ok);
    QCOMPARE(lido.nomes, (QStringList{QStringLiteral("Planilha1"), QStringLiteral("Planilha2")}));
    QVERIFY(lido.soTexto);
    QVERIFY(lido.folhas.at(QStringLiteral("Planilha1")) == a.esperado());
    QVERIFY(lido.folhas.at(QStringLiteral("Planilha2")) == b.esperado());
    QCOMPARE(lido.formatos(QStringLiteral("Planilha1")), QJsonArray{QStringLiteral("@")});
    // Column widths (1/256 of a character) fit the longest text: capped at 255 characters,
    // never under a default column, none for an empty column.
    const QJsonObject larguras = lido.completas.at(QStringLiteral("Planilha1")).value(u"larguras").toObject();
    // Widths are (characters + 1) * 256 with a floor and a cap. Column 5's " espaços  " has 10
    // characters, giving 11 * 256. Column 7's longest text, "0003000", has 7 characters, giving 8
    // * 256, so it is raised to the floor of 9 * 256. Column 0's text is longer than 255
    // characters and is held at the cap.
    QCOMPARE(larguras.value(u"0").toInt(), 255 * 256);
    QCOMPARE(larguras.value(u"5").toInt(), (10 + 1) * 256);
    QCOMPARE(larguras.value(u"7").toInt(), 9 * 256);
    QVERIFY(!larguras.contains(u"4"));

    const Folhas lo = lerComLibreOffice(arquivo, lido.nomes);
    QCOMPARE(lo.size(), std::size_t(2));
    QVERIFY(lo.at(QStringLiteral("Planilha1")) == a.esperado());
    QVERIFY(lo.at(QStringLiteral("Planilha2")) == b.esperado());

    // Nothing but the workbook in the container.
    const std::vector<FluxoOle> fluxos = lerFluxosOle(arquivo);
    // The container must hold exactly one stream, named Workbook.
    QCOMPARE(fluxos.size(), std::size_t(1));
    QCOMPARE(fluxos[0].caminho, QStringLiteral("Workbook"));
    QVERIFY(extsstConsistente(fluxos[0].dados));
}

void TesteEscritor::acrescimosLidosPorPares()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("pasta.xls"));
    FonteTabela a, b, c;
    for (int l = 0; l < 1500; ++l) {
        a.definir(l, 0, "primeira " + std::to_string(l));
        a.definir(l, 1, "comum");
        // Column 2 of b repeats a's texts, so the append must reuse strings already in the table.
        // Its long last row must still be split over records.
        b.definir(l, 2, "primeira " + std::to_string(l)); // already in the table
        b.definir(l, 0, "segunda ção " + std::to_string(l));
        c.definir(l, 0, "terceira 日本 " + std::to_string(l));
    }
    b.definir(1500, 0, repetir("y", kMaxCaracteresCelula));
    c.definir(0, 1, "00042");

    gravarPastaNova(arquivo, {&a});
    // Each append names its sheets PlanilhaN after those already there. A second call adding c and
    // a must also reuse a's texts.
    QCOMPARE(acrescentarFolha(arquivo, b), QStringLiteral("Planilha2"));
    // Two at once, the second repeating the first sheet's texts.
    QCOMPARE(acrescentarFolhas(arquivo, {&c, &a}),
             (std::vector<QString>{QStringLiteral("Planilha3"), QStringLiteral("Planilha4")}));

    const LidoXlrd lido = lerComXlrd(arquivo);
    QVERIFY(lido.ok);
    const QStringList nomes{QStringLiteral("Planilha1"), QStringLiteral("Planilha2"), QStringLiteral("Planilha3"),
                            QStringLiteral("Planilha4")};
    QCOMPARE(lido.nomes, nomes);
    QVERIFY(lido.soTexto);
    QVERIFY(lido.folhas.at(nomes[0]) == a.esperado());
    QVERIFY(lido.folhas.at(nomes[1]) == b.esperado());
    QVERIFY(lido.folhas.at(nomes[2]) == c.esperado());
    QVERIFY(lido.folhas.at(nomes[3]) == a.esperado());
    for (const QString &nome : nomes)
        QCOMPARE(lido.formatos(nome), QJsonArray{QStringLiteral("@")});
    QVERIFY(extsstConsistente(lerFluxosOle(arquivo).at(0).dados));
    // After three appends, TABID lists one id per sheet, numbered from 1 in order.
    QCOMPARE(idsDasPlanilhas(lerFluxosOle(arquivo).at(0).dados), (QList<int>{1, 2, 3, 4}));
    // The workbook opens on the first sheet of the last append, the only one selected.
    QCOMPARE(planilhaAtiva(lerFluxosOle(arquivo).at(0).dados), (QPair<int, int>(2, 1)));
    QCOMPARE(lido.selecionadas, QStringList{nomes[2]});

    const Folhas lo = lerComLibreOffice(arquivo, nomes);
    QCOMPARE(lo.size(), std::size_t(4));
    QVERIFY(lo.at(nomes[0]) == a.esperado());
    QVERIFY(lo.at(nomes[1]) == b.esperado());
    QVERIFY(lo.at(nomes[2]) == c.esperado());
    QVERIFY(lo.at(nomes[3]) == a.esperado());
}

void TesteEscritor::acrescentarAPastaDeOutroPrograma_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("nomeEsperado");
    // Each row names how the starting workbook is made and the name the appended sheet must get.
    QTest::newRow("xlwt") << "xlwt"
                          << "Planilha3"; // "planilha2" is taken, whatever the case
    QTest::newRow("libreoffice, texto rico") << "libreoffice"
                                             << "Planilha2";
    QTest::newRow("gnumeric, com INDEX") << "gnumeric"
                                         << "Planilha2"; // INDEX records hold stream positions
    QTest::newRow("fluxo com o nome antigo") << "book"
                                             << "Planilha2"; // Excel 97 content in a "Book" stream
}

void TesteEscritor::acrescentarAPastaDeOutroPrograma()
{
    QFETCH(QString, programa);
    QFETCH(QString, nomeEsperado);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("outro.xls"));
    // The workbook stream's name. Only this stream may change in the append; every other stream
    // must come back byte for byte.
    QString fluxo = QStringLiteral("Workbook");
    if (programa == u"xlwt") {
        rodar(python(), {scriptPares(), QStringLiteral("xlwt"), arquivo});
    } else if (programa == u"book") {
        FonteTabela f;
        f.definir(0, 0, "no fluxo Book");
        gravarPastaNova(arquivo, {&f});
        ConteinerOle c = lerConteinerOle(arquivo);
        // Renames the stream in the container and remembers the new name for the checks below,
        // then rewrites the file.
        fluxo = c.fluxos[0].caminho = QStringLiteral("Book");
        gravarConteinerOle(arquivo, c);
    } else if (programa == u"gnumeric") {
        // Only this branch skips when its program is missing. Without soffice or python, no file
        // is written and the QVERIFY2 after the branches fails instead.
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            QSKIP("ssconvert (pacote gnumeric) não está instalado");
        QFile csv(dir.filePath(QStringLiteral("outro.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // 400 rows of text and a number each, enough rows that the sheet gets an INDEX record
        // pointing at row blocks.
        for (int l = 0; l < 400; ++l)
            csv.write(QStringLiteral("Ação %1,%2\n").arg(l).arg(l * 1.5).toUtf8());
        csv.close();
        rodar(QStringLiteral("ssconvert"),
              {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csv.fileName(), arquivo});
    } else {
        // Rich text (kept as formatting runs in the string table), numbers, and rows
        // enough for several row blocks, so the sheet has an INDEX record.
        QFile fods(dir.filePath(QStringLiteral("outro.fods")));
        QVERIFY(fods.open(QIODevice::WriteOnly));
        fods.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#ff0000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Rica">
<table:table-row><table:table-cell office:value-type="string"><text:p>início <text:span text:style-name="T1">negrito</text:span> meio <text:span text:style-name="T2">itálico 日本</text:span> fim</text:p></table:table-cell></table:table-row>
)");
        for (int l = 0; l < 400; ++l)
            fods.write(QStringLiteral(
                           "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Ação %1</text:p>"
                           "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"%2\"/>"
                           "</table:table-row>\n")
                           .arg(l)
                           .arg(l * 1.5)
                           .toUtf8());
        fods.write("</table:table></office:spreadsheet></office:body></office:document>\n");
        fods.close();
        // The output takes the .fods base name into dir, so it lands exactly at arquivo.
        rodar(QStringLiteral("soffice"), {QStringLiteral("--headless"),
                                          QStringLiteral("-env:UserInstallation=")
                                              + QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
                                          QStringLiteral("--convert-to"), QStringLiteral("xls"),
                                          QStringLiteral("--outdir"), dir.path(), fods.fileName()});
    }
    QVERIFY2(QFileInfo::exists(arquivo), "o outro programa não gravou a pasta");
    // Snapshot taken before the append: sheets as xlrd sees them, every stream's bytes and the
    // root storage's class. All of them are compared afterwards.
    const LidoXlrd antes = lerComXlrd(arquivo);
    QVERIFY(antes.ok);
    const auto fluxosAntes = fluxosPorNome(arquivo);
    const QByteArray classeAntes = lerConteinerOle(arquivo).pastas.at(0).classe;
    // The INDEX positions must already be right before the append. A later failure can then only
    // come from the writer moving records without updating them.
    QVERIFY(indicesApontamDbcell(fluxosAntes.at(fluxo)));

    FonteTabela nova;
    // 2000 rows, one cell each in column l % 3, but only 700 distinct texts. Row 701 gets "novo
    // texto 1" in column 2, a text first seen at row 1.
    for (int l = 0; l < 2000; ++l)
        nova.definir(l, l % 3, "novo texto " + std::to_string(l % 700));
    QCOMPARE(acrescentarFolha(arquivo, nova), nomeEsperado);

    const LidoXlrd depois = lerComXlrd(arquivo);
    QVERIFY(depois.ok);
    // The new sheet goes last. Each earlier sheet must match everything xlrd reported of it,
    // including formats and rich text runs.
    QCOMPARE(depois.nomes, antes.nomes + QStringList{nomeEsperado});
    for (const QString &nome : antes.nomes)
        QVERIFY2(depois.completas.at(nome) == antes.completas.at(nome), qPrintable(nome));
    QVERIFY(depois.folhas.at(nomeEsperado) == nova.esperado());
    QCOMPARE(depois.formatos(nomeEsperado), QJsonArray{QStringLiteral("@")});
    // It is the sheet the workbook opens on, and no other tab stays selected with it.
    QCOMPARE(planilhaAtiva(fluxosPorNome(arquivo).at(fluxo)).first, int(antes.nomes.size()));
    QCOMPARE(depois.selecionadas, QStringList{nomeEsperado});
    if (programa == u"libreoffice")
        QVERIFY(!depois.completas.at(QStringLiteral("Rica")).value(u"ricos").toObject().isEmpty());

    const auto fluxosDepois = fluxosPorNome(arquivo);
    QCOMPARE(lerConteinerOle(arquivo).pastas.at(0).classe, classeAntes); // LibreOffice marks the root
    // The same set of streams, with all but the workbook stream unchanged.
    QCOMPARE(fluxosDepois.size(), fluxosAntes.size());
    for (const auto &[caminho, dados] : fluxosAntes)
        if (caminho != fluxo)
            QVERIFY2(fluxosDepois.at(caminho) == dados, qPrintable(caminho));
    QVERIFY(indicesApontamDbcell(fluxosDepois.at(fluxo)));
    QVERIFY(extsstConsistente(fluxosDepois.at(fluxo)));
    QVERIFY(formatosJuntos(fluxosDepois.at(fluxo)));
    // One TABID id per sheet, with no id repeated.
    const QList<int> ids = idsDasPlanilhas(fluxosDepois.at(fluxo));
    QCOMPARE(ids.size(), depois.nomes.size());
    QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), ids.size());

    // lo.count guards the at() call, so a sheet LibreOffice did not export fails the check instead
    // of throwing.
    const Folhas lo = lerComLibreOffice(arquivo, {nomeEsperado});
    QVERIFY(lo.count(nomeEsperado) && lo.at(nomeEsperado) == nova.esperado());
}

// Generates main for this test class. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TesteEscritor)
#include "teste_escritor.moc"
