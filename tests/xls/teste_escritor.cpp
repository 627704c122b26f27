// The workbook writer, checked against independent readers run as processes: xlrd
// (through conferir_com_pares.py) and LibreOffice's CSV export.

#include "conteiner_ole.h"
#include "erro_xls.h"
#include "escritor_xls.h"
#include "registros_biff.h"

#include <QCryptographicHash>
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

#include <functional>
#include <map>
#include <random>
#include <string>

using namespace xls;

namespace {

// Cells by "row,column" (from 0); what the writer was given and what a reader found.
using Celulas = std::map<QString, QString>;
using Folhas = std::map<QString, Celulas>; // by sheet name

class FonteTabela : public FonteFolha {
public:
    std::vector<std::vector<std::string>> linhasTexto;
    int largura = 0;
    void definir(int l, int c, std::string t)
    {
        if (int(linhasTexto.size()) <= l)
            linhasTexto.resize(std::size_t(l) + 1);
        auto &linha = linhasTexto[std::size_t(l)];
        if (int(linha.size()) <= c)
            linha.resize(std::size_t(c) + 1);
        linha[std::size_t(c)] = std::move(t);
        largura = std::max(largura, c + 1);
    }
    int linhas() const override { return int(linhasTexto.size()); }
    int colunas() const override { return largura; }
    std::string_view textoUtf8(int l, int c) const override
    {
        const auto &linha = linhasTexto[std::size_t(l)];
        return std::size_t(c) < linha.size() ? std::string_view(linha[std::size_t(c)]) : std::string_view();
    }
    Celulas esperado() const
    {
        Celulas r;
        for (std::size_t l = 0; l < linhasTexto.size(); ++l)
            for (std::size_t c = 0; c < linhasTexto[l].size(); ++c)
                if (!linhasTexto[l][c].empty())
                    r[QStringLiteral("%1,%2").arg(l).arg(c)] = QString::fromStdString(linhasTexto[l][c]);
        return r;
    }
};

// A sheet of any size whose texts are made on demand.
class FonteGerada : public FonteFolha {
public:
    int l = 0, c = 0;
    std::function<std::string(int, int)> texto;
    mutable std::string atual;
    int linhas() const override { return l; }
    int colunas() const override { return c; }
    std::string_view textoUtf8(int li, int co) const override { return atual = texto(li, co); }
};

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QString scriptPares()
{
    return QStringLiteral(XLS_FIXTURES "/../../xls/conferir_com_pares.py");
}

QByteArray rodar(const QString &programa, const QStringList &argumentos, int msLimite = 240000)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(msLimite) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << programa << argumentos.join(u' ') << "falhou:" << p.readAllStandardError();
        return QByteArray("\x01erro");
    }
    return p.readAllStandardOutput();
}

// Sheets as xlrd reads them, in order; soTexto tells whether every cell is a text cell,
// and completas has all xlrd said of each sheet (number formats, rich text runs...).
struct LidoXlrd {
    QStringList nomes;
    Folhas folhas;
    std::map<QString, QJsonObject> completas;
    bool soTexto = true;
    bool ok = false;
    QJsonArray formatos(const QString &folha) const { return completas.at(folha).value(u"formatos").toArray(); }
};

LidoXlrd lerComXlrd(const QString &arquivo)
{
    LidoXlrd r;
    const QByteArray json = rodar(python(), {scriptPares(), QStringLiteral("despejar"), arquivo});
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return r;
    for (const QJsonValue &f : doc.object().value(u"folhas").toArray()) {
        const QJsonObject o = f.toObject();
        const QString nome = o.value(u"nome").toString();
        r.nomes << nome;
        r.soTexto = r.soTexto && o.value(u"so_texto").toBool();
        r.completas[nome] = o;
        Celulas &cel = r.folhas[nome];
        const QJsonObject c = o.value(u"celulas").toObject();
        for (auto it = c.begin(); it != c.end(); ++it)
            cel[it.key()] = it.value().toString();
    }
    r.ok = true;
    return r;
}

// A CSV file as LibreOffice writes it (quotes doubled, line breaks inside quotes).
Celulas lerCsv(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString t = QString::fromUtf8(f.readAll());
    Celulas r;
    int l = 0, c = 0;
    QString campo;
    bool aspas = false;
    auto fecharCampo = [&] {
        if (!campo.isEmpty())
            r[QStringLiteral("%1,%2").arg(l).arg(c)] = campo;
        campo.clear();
        ++c;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (aspas) {
            if (ch == u'"' && i + 1 < t.size() && t[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (ch == u'"') {
                aspas = false;
            } else {
                campo += ch;
            }
        } else if (ch == u'"') {
            aspas = true;
        } else if (ch == u',') {
            fecharCampo();
        } else if (ch == u'\n') {
            fecharCampo();
            ++l;
            c = 0;
        } else if (ch != u'\r') {
            campo += ch;
        }
    }
    if (c > 0 || !campo.isEmpty())
        fecharCampo();
    return r;
}

// Every sheet of the workbook through LibreOffice's CSV export (one file per sheet).
Folhas lerComLibreOffice(const QString &arquivo, const QStringList &nomes)
{
    QTemporaryDir dir;
    const QString perfil = QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString();
    const QString saida = dir.filePath(QStringLiteral("csv"));
    rodar(QStringLiteral("soffice"),
          {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + perfil, QStringLiteral("--convert-to"),
           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
           QStringLiteral("--outdir"), saida, arquivo});
    Folhas r;
    const QString base = QFileInfo(arquivo).completeBaseName();
    for (const QString &nome : nomes) {
        const QString csv = saida + u'/' + base + u'-' + nome + QStringLiteral(".csv");
        if (QFileInfo::exists(csv))
            r[nome] = lerCsv(csv);
    }
    return r;
}

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::map<QString, QByteArray> fluxosPorNome(const QString &arquivo)
{
    std::map<QString, QByteArray> r;
    for (FluxoOle &f : lerFluxosOle(arquivo))
        r[f.caminho] = f.dados;
    return r;
}

// Every INDEX record of every sheet must point at the DBCELL records of that sheet.
bool indicesApontamDbcell(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()), std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    while (leitor.proximo(r)) {
        if (r.id != 0x020B)
            continue;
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
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()), std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    QList<int> ids;
    while (leitor.proximo(r) && r.id != 0x000A)
        if (r.id == 0x013D)
            for (std::size_t i = 0; i + 2 <= r.dados.size(); i += 2)
                ids << lerU16(r.dados, i);
    return ids;
}

// The cell formats (XF records) of the globals come one after the other.
bool formatosJuntos(const QByteArray &workbook)
{
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()), std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    int trechos = 0;
    uint16_t anterior = 0;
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
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(workbook.constData()), std::size_t(workbook.size()));
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    std::size_t sst = 0;
    while (leitor.proximo(r)) {
        if (r.id == 0x00FC)
            sst = r.posicao;
        if (r.id != 0x00FF)
            continue;
        if (sst == 0 || r.dados.size() < 10 || lerU16(r.dados, 0) < 8 || (r.dados.size() - 2) % 8 != 0)
            return false;
        if (lerU32(r.dados, 2) != sst + 12 || lerU16(r.dados, 6) != 12)
            return false;
        uint32_t anterior = 0;
        for (std::size_t i = 2; i + 8 <= r.dados.size(); i += 8) {
            const uint32_t ib = lerU32(r.dados, i);
            const uint16_t cb = lerU16(r.dados, i + 4);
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

std::string repetir(std::string_view s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

} // namespace

class TesteEscritor : public QObject {
    Q_OBJECT

private slots:
    void pastaNovaLidaPorPares();
    void acrescimosLidosPorPares();
    void acrescentarAPastaDeOutroPrograma_data();
    void acrescentarAPastaDeOutroPrograma();
    void limitesNoExtremoAceitos();
    void limitesRecusadosSemGravar_data();
    void limitesRecusadosSemGravar();
    void acrescimoRecusadoNaoAlteraArquivo_data();
    void acrescimoRecusadoNaoAlteraArquivo();
    void workbookDanificadoNuncaDerruba();
};

void TesteEscritor::pastaNovaLidaPorPares()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nova.xls"));

    FonteTabela a;
    a.definir(0, 0, "00042");
    a.definir(0, 1, "1,5");
    a.definir(0, 2, "Ação É ü");            // Latin-1, stored one byte per character
    a.definir(0, 3, "€ 日本語 😀");           // beyond Latin-1 and beyond the BMP
    a.definir(0, 5, " espaços  ");          // column 4 stays empty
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
        b.definir(l, 2, "primeira " + std::to_string(l));  // already in the table
        b.definir(l, 0, "segunda ção " + std::to_string(l));
        c.definir(l, 0, "terceira 日本 " + std::to_string(l));
    }
    b.definir(1500, 0, repetir("y", kMaxCaracteresCelula));
    c.definir(0, 1, "00042");

    gravarPastaNova(arquivo, {&a});
    QCOMPARE(acrescentarFolha(arquivo, b), QStringLiteral("Planilha2"));
    // Two at once, the second repeating the first sheet's texts.
    QCOMPARE(acrescentarFolhas(arquivo, {&c, &a}), (std::vector<QString>{QStringLiteral("Planilha3"), QStringLiteral("Planilha4")}));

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
    QCOMPARE(idsDasPlanilhas(lerFluxosOle(arquivo).at(0).dados), (QList<int>{1, 2, 3, 4}));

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
    QTest::newRow("xlwt") << "xlwt" << "Planilha3"; // "planilha2" is taken, whatever the case
    QTest::newRow("libreoffice, texto rico") << "libreoffice" << "Planilha2";
    QTest::newRow("gnumeric, com INDEX") << "gnumeric" << "Planilha2"; // INDEX records hold stream positions
    QTest::newRow("fluxo com o nome antigo") << "book" << "Planilha2"; // Excel 97 content in a "Book" stream
}

void TesteEscritor::acrescentarAPastaDeOutroPrograma()
{
    QFETCH(QString, programa);
    QFETCH(QString, nomeEsperado);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("outro.xls"));
    QString fluxo = QStringLiteral("Workbook");
    if (programa == u"xlwt") {
        rodar(python(), {scriptPares(), QStringLiteral("xlwt"), arquivo});
    } else if (programa == u"book") {
        FonteTabela f;
        f.definir(0, 0, "no fluxo Book");
        gravarPastaNova(arquivo, {&f});
        ConteinerOle c = lerConteinerOle(arquivo);
        fluxo = c.fluxos[0].caminho = QStringLiteral("Book");
        gravarConteinerOle(arquivo, c);
    } else if (programa == u"gnumeric") {
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            QSKIP("ssconvert (pacote gnumeric) não está instalado");
        QFile csv(dir.filePath(QStringLiteral("outro.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        for (int l = 0; l < 400; ++l)
            csv.write(QStringLiteral("Ação %1,%2\n").arg(l).arg(l * 1.5).toUtf8());
        csv.close();
        rodar(QStringLiteral("ssconvert"), {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csv.fileName(), arquivo});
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
            fods.write(QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Ação %1</text:p>"
                                      "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"%2\"/>"
                                      "</table:table-row>\n")
                           .arg(l)
                           .arg(l * 1.5)
                           .toUtf8());
        fods.write("</table:table></office:spreadsheet></office:body></office:document>\n");
        fods.close();
        rodar(QStringLiteral("soffice"),
              {QStringLiteral("--headless"),
               QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
               QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), fods.fileName()});
    }
    QVERIFY2(QFileInfo::exists(arquivo), "o outro programa não gravou a pasta");
    const LidoXlrd antes = lerComXlrd(arquivo);
    QVERIFY(antes.ok);
    const auto fluxosAntes = fluxosPorNome(arquivo);
    const QByteArray classeAntes = lerConteinerOle(arquivo).pastas.at(0).classe;
    QVERIFY(indicesApontamDbcell(fluxosAntes.at(fluxo)));

    FonteTabela nova;
    for (int l = 0; l < 2000; ++l)
        nova.definir(l, l % 3, "novo texto " + std::to_string(l % 700));
    QCOMPARE(acrescentarFolha(arquivo, nova), nomeEsperado);

    const LidoXlrd depois = lerComXlrd(arquivo);
    QVERIFY(depois.ok);
    QCOMPARE(depois.nomes, antes.nomes + QStringList{nomeEsperado});
    for (const QString &nome : antes.nomes)
        QVERIFY2(depois.completas.at(nome) == antes.completas.at(nome), qPrintable(nome));
    QVERIFY(depois.folhas.at(nomeEsperado) == nova.esperado());
    QCOMPARE(depois.formatos(nomeEsperado), QJsonArray{QStringLiteral("@")});
    if (programa == u"libreoffice")
        QVERIFY(!depois.completas.at(QStringLiteral("Rica")).value(u"ricos").toObject().isEmpty());

    const auto fluxosDepois = fluxosPorNome(arquivo);
    QCOMPARE(lerConteinerOle(arquivo).pastas.at(0).classe, classeAntes); // LibreOffice marks the root
    QCOMPARE(fluxosDepois.size(), fluxosAntes.size());
    for (const auto &[caminho, dados] : fluxosAntes)
        if (caminho != fluxo)
            QVERIFY2(fluxosDepois.at(caminho) == dados, qPrintable(caminho));
    QVERIFY(indicesApontamDbcell(fluxosDepois.at(fluxo)));
    QVERIFY(extsstConsistente(fluxosDepois.at(fluxo)));
    QVERIFY(formatosJuntos(fluxosDepois.at(fluxo)));
    const QList<int> ids = idsDasPlanilhas(fluxosDepois.at(fluxo));
    QCOMPARE(ids.size(), depois.nomes.size());
    QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), ids.size());

    const Folhas lo = lerComLibreOffice(arquivo, {nomeEsperado});
    QVERIFY(lo.count(nomeEsperado) && lo.at(nomeEsperado) == nova.esperado());
}

void TesteEscritor::limitesNoExtremoAceitos()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("limites.xls"));
    FonteGerada altas;
    altas.l = kMaxLinhas;
    altas.c = 1;
    altas.texto = [](int l, int) { return l == 0 || l == kMaxLinhas - 1 ? std::to_string(l) : std::string(); };
    FonteGerada largas;
    largas.l = 1;
    largas.c = kMaxColunas;
    largas.texto = [](int, int c) { return "c" + std::to_string(c); };
    FonteGerada surrogates; // 16383 characters outside the BMP: 32766 UTF-16 units
    surrogates.l = surrogates.c = 1;
    surrogates.texto = [](int, int) { return repetir("😀", kMaxCaracteresCelula / 2); };
    gravarPastaNova(arquivo, {&altas, &largas, &surrogates});

    const LidoXlrd lido = lerComXlrd(arquivo);
    QVERIFY(lido.ok);
    const Celulas &a = lido.folhas.at(QStringLiteral("Planilha1"));
    QCOMPARE(a.size(), std::size_t(2));
    QCOMPARE(a.at(QStringLiteral("65535,0")), QStringLiteral("65535"));
    const Celulas &b = lido.folhas.at(QStringLiteral("Planilha2"));
    QCOMPARE(b.size(), std::size_t(kMaxColunas));
    QCOMPARE(b.at(QStringLiteral("0,255")), QStringLiteral("c255"));
    QCOMPARE(lido.folhas.at(QStringLiteral("Planilha3")).at(QStringLiteral("0,0")),
             QString::fromStdString(repetir("😀", kMaxCaracteresCelula / 2)));
}

void TesteEscritor::limitesRecusadosSemGravar_data()
{
    QTest::addColumn<int>("linhas");
    QTest::addColumn<int>("colunas");
    QTest::addColumn<int>("caracteres");    // of cell (last row, last column)
    QTest::addColumn<bool>("foraDoBmp");    // those characters as surrogate pairs
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("linhas") << 70000 << 2 << 3 << false << "A planilha tem 70000 linhas; o formato Excel 97-2003 (.xls) aceita no máximo 65536. Nada foi gravado.";
    QTest::newRow("colunas") << 10 << 257 << 3 << false << "A planilha tem 257 colunas; o formato Excel 97-2003 (.xls) aceita no máximo 256. Nada foi gravado.";
    QTest::newRow("célula longa") << 5 << 3 << 32768 << false << "A célula C5 tem 32768 caracteres";
    QTest::newRow("pares UTF-16") << 1 << 28 << 16384 << true << "A célula AB1 tem 32768 caracteres";
}

void TesteEscritor::limitesRecusadosSemGravar()
{
    QFETCH(int, linhas);
    QFETCH(int, colunas);
    QFETCH(int, caracteres);
    QFETCH(bool, foraDoBmp);
    QFETCH(QString, mensagem);
    FonteGerada f;
    f.l = linhas;
    f.c = colunas;
    f.texto = [&](int l, int c) {
        if (l == linhas - 1 && c == colunas - 1)
            return repetir(foraDoBmp ? "😀" : "a", caracteres);
        return std::string("x");
    };

    QTemporaryDir dir;
    const QString nova = dir.filePath(QStringLiteral("nova.xls"));
    try {
        gravarPastaNova(nova, {&f});
        QFAIL("gravarPastaNova aceitou uma planilha além dos limites");
    } catch (const ErroXls &e) {
        QVERIFY2(e.mensagem().startsWith(mensagem), qPrintable(e.mensagem()));
    }
    QVERIFY(!QFileInfo::exists(nova));

    FonteTabela pequena;
    pequena.definir(0, 0, "original");
    const QString existente = dir.filePath(QStringLiteral("existente.xls"));
    gravarPastaNova(existente, {&pequena});
    const QByteArray antes = conteudo(existente);
    QVERIFY_THROWS_EXCEPTION(ErroXls, gravarPastaNova(existente, {&pequena, &f}));
    QVERIFY_THROWS_EXCEPTION(ErroXls, acrescentarFolha(existente, f));
    QVERIFY_THROWS_EXCEPTION(ErroXls, acrescentarFolhas(existente, {&pequena, &f})); // neither is appended
    QCOMPARE(conteudo(existente), antes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TesteEscritor::acrescimoRecusadoNaoAlteraArquivo_data()
{
    QTest::addColumn<QString>("origem"); // a fixture, or how to make the file
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("texto") << "texto" << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("vazio") << "vazio" << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("truncado") << "truncado" << "";
    QTest::newRow("sem Workbook") << "sem-workbook" << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("posição de planilha errada") << "posicao-errada" << "A pasta de trabalho está corrompida";
    QTest::newRow("tabela de textos truncada") << "sst-truncada" << "A pasta de trabalho está corrompida";
    QTest::newRow("criptografada") << "criptografada.xls" << "A pasta de trabalho está protegida por senha";
    QTest::newRow("Excel 95") << "excel95_book.xls" << "A pasta de trabalho foi gravada numa versão do Excel anterior à 97";
    QTest::newRow("Excel 95 em Workbook") << "excel95_workbook.xls" << "A pasta de trabalho foi gravada numa versão do Excel anterior à 97";
}

void TesteEscritor::acrescimoRecusadoNaoAlteraArquivo()
{
    QFETCH(QString, origem);
    QFETCH(QString, mensagem);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("alvo.xls"));
    FonteTabela f;
    for (int l = 0; l < 300; ++l)
        f.definir(l, 0, "t" + std::to_string(l));

    if (origem.endsWith(u".xls")) {
        QVERIFY(QFile::copy(QStringLiteral(XLS_FIXTURES "/") + origem, arquivo));
    } else if (origem == u"texto" || origem == u"vazio") {
        QFile t(arquivo);
        QVERIFY(t.open(QIODevice::WriteOnly));
        if (origem == u"texto")
            t.write("nome;valor\nabc;1\n");
    } else if (origem == u"sem-workbook") {
        gravarFluxosOle(arquivo, {FluxoOle{QStringLiteral("Outro"), QByteArray(5000, 'z')}});
    } else {
        gravarPastaNova(arquivo, {&f});
        if (origem != u"truncado") {
            std::vector<FluxoOle> fluxos = lerFluxosOle(arquivo);
            QByteArray &wb = fluxos[0].dados;
            const std::span<const uint8_t> s(reinterpret_cast<const uint8_t *>(wb.constData()), std::size_t(wb.size()));
            LeitorRegistros leitor(s);
            RegistroBiff r;
            const uint16_t procurado = origem == u"posicao-errada" ? 0x0085 : 0x00FC;
            while (leitor.proximo(r) && r.id != procurado) {
            }
            QCOMPARE(r.id, procurado);
            const qsizetype corpo = qsizetype(r.posicao) + 4;
            if (origem == u"posicao-errada") { // the sheet's offset points inside the globals
                wb[corpo] = 8;
                wb[corpo + 1] = wb[corpo + 2] = wb[corpo + 3] = 0;
            } else { // the first string claims more characters than the table holds
                wb[corpo + 8] = char(0xFF);
                wb[corpo + 9] = 0x7F;
            }
            gravarFluxosOle(arquivo, fluxos);
        } else {
            QByteArray bytes = conteudo(arquivo);
            bytes.truncate(bytes.size() / 2);
            QFile t(arquivo);
            QVERIFY(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            t.write(bytes);
        }
    }
    const QByteArray antes = conteudo(arquivo);
    try {
        acrescentarFolha(arquivo, f);
        QFAIL("o acréscimo foi aceito");
    } catch (const ErroXls &e) {
        QVERIFY2(e.mensagem().startsWith(mensagem), qPrintable(e.mensagem()));
    }
    QCOMPARE(conteudo(arquivo), antes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

void TesteEscritor::workbookDanificadoNuncaDerruba()
{
    // Random damage to the Workbook stream of a valid file: each append either refuses
    // the file, leaving it as it was, or succeeds; it never crashes.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("base.xls"));
    FonteTabela a, b;
    for (int l = 0; l < 200; ++l) {
        a.definir(l, 0, "texto " + std::to_string(l));
        b.definir(l, 1, "日本 " + std::to_string(l));
    }
    gravarPastaNova(arquivo, {&a, &b});
    const std::vector<FluxoOle> original = lerFluxosOle(arquivo);
    std::mt19937 sorteio(20261212);
    int recusados = 0;
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        std::vector<FluxoOle> fluxos = original;
        QByteArray &wb = fluxos[0].dados;
        const std::size_t limite = tentativa % 2 ? std::size_t(wb.size()) : 600; // half of them in the globals
        for (unsigned k = 0, n = 1 + sorteio() % 6; k < n; ++k)
            wb[qsizetype(sorteio() % limite)] = char(sorteio());
        if (tentativa % 10 == 0)
            wb.truncate(qsizetype(sorteio() % std::size_t(wb.size())));
        gravarFluxosOle(arquivo, fluxos);
        const QByteArray antes = conteudo(arquivo);
        try {
            acrescentarFolha(arquivo, a);
            QVERIFY(!lerFluxosOle(arquivo).empty());
        } catch (const ErroXls &) {
            ++recusados;
            QCOMPARE(conteudo(arquivo), antes);
        }
    }
    QVERIFY(recusados > 0);
}

QTEST_MAIN(TesteEscritor)
#include "teste_escritor.moc"
