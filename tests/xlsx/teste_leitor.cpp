// Reading .xlsx workbooks written by LibreOffice, Gnumeric, openpyxl and by hand: every
// cell's text must equal what LibreOffice Calc shows for it in Brazilian Portuguese (its
// CSV export "as shown", run live); the same data as .xls and .xlsx give the same sheet;
// damaged and hostile packages are refused with a clear message.

#include "comparacao_libreoffice.h"
#include "leitura_acompanhada.h"
#include "xls/erro_xls.h"
#include "xlsx/leitor_xlsx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <set>
#include <zip.h>

namespace {

const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

QString fixture(const QString &nome) { return QStringLiteral(XLSX_FIXTURES "/") + nome; }

const QStringList kComparadas = {
    QStringLiteral("libreoffice_tipos.xlsx"),      QStringLiteral("libreoffice_horas.xlsx"),
    QStringLiteral("libreoffice_horas_1904.xlsx"), QStringLiteral("libreoffice_calc.xlsx"),
    QStringLiteral("gnumeric_tipos.xlsx"),         QStringLiteral("gnumeric_horas.xlsx"),
    QStringLiteral("gnumeric_horas_1904.xlsx"),    QStringLiteral("gnumeric_calc.xlsx"),
    QStringLiteral("openpyxl_tipos.xlsx"),         QStringLiteral("openpyxl_1904.xlsx"),
    QStringLiteral("vazia_primeira.xlsx"),         QStringLiteral("feita_a_mao.xlsx"),
};

// A sheet of 100,000 rows, written at test time by openpyxl.
const char *kGerarGrande = R"(
import sys, datetime, openpyxl
from openpyxl.cell import WriteOnlyCell
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Grande')
for i in range(100000):
    data = WriteOnlyCell(ws, value=40000 + i / 7.0)
    data.number_format = 'dd/mm/yyyy hh:mm'
    valor = WriteOnlyCell(ws, value=i * 1.25 - 5000)
    valor.number_format = '#,##0.00'
    ws.append(['linha %d' % i, i, valor, data, i % 3 == 0])
wb.save(sys.argv[1])
)";

// Cells where this reader deliberately shows something else than LibreOffice, as it shows
// them. Files ending in one of the names share its cells.
// - Times with a part of a second the format does not show: the spreadsheet rounds them
//   to what it shows (23:59:59,9 is the next day's midnight under a date format);
//   LibreOffice cuts that part off. LibreOffice also stores numbers in .xlsx with 15
//   digits, which puts 14:05 of the .fods a few microseconds before it.
// - Formats LibreOffice writes with an English locale tag ([$-409]): it then shows them
//   with English separators; the spreadsheet keeps the system's separators.
// - Serial dates 1 to 60 of the 1900 system: LibreOffice counts from 30/12/1899 without
//   the 29/02/1900 that the 1900 system has, so it shows them one day early.
// - Built-in date formats 14 and 15 show in the user's language, as the spreadsheet does.
struct Deliberada {
    const char *arquivo;
    int linha, coluna; // from 1, as the messages show them
    const char *texto;
};
const Deliberada kDeliberadas[] = {
    {"_tipos.xlsx", 13, 3, "1.235"},
    {"_tipos.xlsx", 13, 4, "(1.235)"},
    {"_tipos.xlsx", 13, 6, "123.456.789"},
    {"_tipos.xlsx", 14, 2, "0,00"},
    {"_tipos.xlsx", 14, 3, "1.234,57"},
    {"_tipos.xlsx", 14, 4, "(1.234,57)"},
    {"_tipos.xlsx", 14, 5, "0,13"},
    {"_tipos.xlsx", 14, 6, "123.456.789,12"},
    {"_tipos.xlsx", 14, 7, "7,00"},
    {"_tipos.xlsx", 14, 8, "(0,00)"},
    {"_tipos.xlsx", 14, 9, "0,00"},
    {"_tipos.xlsx", 36, 4, "9/23/2017"},
    {"_tipos.xlsx", 37, 4, "23-Sep-17"},
    {"_tipos.xlsx", 38, 4, "23-Sep"},
    {"_tipos.xlsx", 40, 4, "12:00 AM"},
    {"_tipos.xlsx", 41, 4, "12:00:00 AM"},
    {"_tipos.xlsx", 41, 5, "2:57:47 AM"},
    {"_tipos.xlsx", 42, 4, "0:00"},
    {"_tipos.xlsx", 43, 4, "0:00:00"},
    {"_tipos.xlsx", 43, 5, "2:57:47"},
    {"_tipos.xlsx", 45, 4, "00:00"},
    {"_tipos.xlsx", 45, 5, "57:47"},
    {"_tipos.xlsx", 48, 4, "23/09/2017"},
    {"_tipos.xlsx", 49, 4, "sábado, 23 de setembro de 2017"},
    {"_tipos.xlsx", 50, 4, "sáb 23/09/17"},
    {"_tipos.xlsx", 52, 5, "2000-01-01 02:57:47"},
    {"_tipos.xlsx", 56, 4, "0 h 0 min"},
    {"_tipos.xlsx", 59, 4, "23/9"},
    {"_horas.xlsx", 2, 4, "14:05"},
    {"_horas.xlsx", 3, 4, "14:05:00"},
    {"_horas.xlsx", 8, 4, "14:05:00,00"},
    {"_horas.xlsx", 9, 4, "2:05 PM"},
    {"_horas_1904.xlsx", 2, 4, "14:05"},
    {"_horas_1904.xlsx", 3, 4, "14:05:00"},
    {"_horas_1904.xlsx", 8, 4, "14:05:00,00"},
    {"_horas_1904.xlsx", 9, 4, "2:05 PM"},
    {"openpyxl_tipos.xlsx", 2, 13, "13:37:38"},
    {"openpyxl_tipos.xlsx", 2, 16, "1903-05-18 13:37:38"},
    {"openpyxl_tipos.xlsx", 8, 13, "02:57:47"},
    {"openpyxl_tipos.xlsx", 8, 16, "2000-01-01 02:57:47"},
    {"openpyxl_tipos.xlsx", 6, 12, "07/01/1900"},
    {"openpyxl_tipos.xlsx", 6, 15, "sábado, 7 de janeiro de 1900"},
    {"openpyxl_tipos.xlsx", 6, 16, "1900-01-07 00:00:00"},
    {"openpyxl_tipos.xlsx", 9, 2, "06/07/2009"},
    {"openpyxl_tipos.xlsx", 9, 3, "6 de jul de 09"},
    {"openpyxl_1904.xlsx", 5, 1, "02/01/1908"},
};

QStringList diferencas(const xls::FolhaLida &a, const xls::FolhaLida &b)
{
    QStringList d;
    for (int r = 0; r < std::max(a.linhas, b.linhas); ++r)
        for (int c = 0; c < std::max(a.colunas, b.colunas); ++c) {
            const QString x = r < a.linhas && c < a.colunas ? a.texto(r, c) : QString();
            const QString y = r < b.linhas && c < b.colunas ? b.texto(r, c) : QString();
            if (x != y)
                d << QStringLiteral("L%1C%2: «%3» e «%4»").arg(r + 1).arg(c + 1).arg(x, y);
        }
    return d;
}

// feita_a_mao.xlsx with 20,000 rows x 5 columns in place of its sheet: a few MB of shared
// strings, then of cells (four texts and a number a row). With comentario the sheet opens
// with a comment, which the fast scanner leaves to the full reader.
QString pastaGrande(const QString &destino, bool comentario)
{
    QFile::remove(destino);
    if (!QFile::copy(fixture(QStringLiteral("feita_a_mao.xlsx")), destino)
        || !QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner))
        return {};
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QByteArray folha = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (comentario)
        folha += "<!-- gerada pelo teste -->";
    folha += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int l = 0; l < 20000; ++l) {
        const QByteArray linha = QByteArray::number(l + 1);
        folha += "<row r=\"" + linha + "\">";
        for (int c = 0; c < 4; ++c) {
            strings += "<si><t>linha " + QByteArray::number(l) + " coluna " + QByteArray::number(c) + "</t></si>";
            folha += "<c r=\"" + QByteArray(1, char('A' + c)) + linha + "\" t=\"s\"><v>" + QByteArray::number(l * 4 + c)
                     + "</v></c>";
        }
        folha += "<c r=\"E" + linha + "\"><v>" + QByteArray::number(l) + ".5</v></c></row>";
    }
    strings += "</sst>";
    folha += "</sheetData></worksheet>";
    int erro = 0;
    zip_t *z = zip_open(QFile::encodeName(destino).constData(), 0, &erro);
    if (!z)
        return {};
    for (const auto &[nome, dados] :
         {std::pair{"xl/sharedStrings.xml", &strings}, {"xl/worksheets/sheet1.xml", &folha}})
        zip_file_add(z, nome, zip_source_buffer(z, dados->constData(), zip_uint64_t(dados->size()), 0),
                     ZIP_FL_OVERWRITE);
    return zip_close(z) == 0 ? destino : QString();
}

} // namespace

class TesteLeitorXlsx : public QObject {
    Q_OBJECT

    QTemporaryDir trabalho_;
    QString csvs_, grande_;
    QString problemaSoffice_;

private slots:
    void initTestCase()
    {
        QVERIFY(trabalho_.isValid());
        grande_ = trabalho_.filePath(QStringLiteral("grande_100k.xlsx"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kGerarGrande), grande_});
        QVERIFY(python.waitForFinished(300000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        csvs_ = trabalho_.filePath(QStringLiteral("csv"));
        QStringList arquivos;
        for (const QString &f : kComparadas)
            arquivos << fixture(f);
        arquivos << grande_;
        const ExportacaoCsv exportacao = exportarCsvComoMostrado(trabalho_.path(), arquivos, csvs_);
        if (!exportacao.sofficeInstalado)
            problemaSoffice_ = exportacao.erro;
        else
            QVERIFY2(exportacao.erro.isEmpty(), qPrintable(exportacao.erro));
    }

    void mesmoTextoQueLibreOffice_data()
    {
        QTest::addColumn<QString>("arquivo");
        for (const QString &f : kComparadas)
            QTest::newRow(qPrintable(f)) << fixture(f);
        QTest::newRow("100.000 linhas (openpyxl)") << grande_;
    }

    void mesmoTextoQueLibreOffice()
    {
        QFETCH(QString, arquivo);
        if (!problemaSoffice_.isEmpty())
            QSKIP(qPrintable(problemaSoffice_));
        const xls::FolhaLida f = xlsx::lerPrimeiraFolha(arquivo, kPtBr);
        std::map<std::pair<int, int>, QString> deliberadas;
        for (const Deliberada &d : kDeliberadas)
            if (arquivo.endsWith(QLatin1String(d.arquivo)))
                deliberadas[{d.linha - 1, d.coluna - 1}] = QString::fromUtf8(d.texto);
        const QStringList diferencas = diferencasComLibreOffice(f, csvs_, arquivo, deliberadas);
        QVERIFY2(diferencas.isEmpty(), qPrintable(QString::number(diferencas.size()) + QStringLiteral(" diferenças:\n")
                                                  + diferencas.mid(0, 60).join(u'\n')));
    }

    // Name, merges, sizes and zoom of the first worksheet, and what the comparison with
    // LibreOffice cannot see: texts the CSV export would show alike.
    void estruturaDaFolha()
    {
        const xls::FolhaLida p = xlsx::lerPrimeiraFolha(fixture(QStringLiteral("openpyxl_tipos.xlsx")), kPtBr);
        QCOMPARE(p.nome, QStringLiteral("Tipos"));
        QCOMPARE(p.zoomPorCento, 150);
        QCOMPARE(p.mesclagens.size(), std::size_t(1));
        QCOMPARE((std::array{p.mesclagens[0].primeiraLinha, p.mesclagens[0].ultimaLinha, p.mesclagens[0].primeiraColuna,
                             p.mesclagens[0].ultimaColuna}),
                 (std::array{10, 11, 0, 2}));
        QCOMPARE(p.texto(10, 0), QStringLiteral("mesclada"));
        QCOMPARE(p.alturasLinhas.at(10), 30.0);
        QCOMPARE(p.largurasColunas.at(0), 29.29); // 30 characters with the cell padding
        QCOMPARE(p.largurasColunas.at(3), 4.29);
        QCOMPARE(p.largurasColunas.at(4), 0.0); // hidden
        QCOMPARE(p.texto(9, 5), QStringLiteral("linha 1\nlinha 2"));

        // Written by hand: a huge dimension claim is ignored, the used range is the cells'.
        const xls::FolhaLida m = xlsx::lerPrimeiraFolha(fixture(QStringLiteral("feita_a_mao.xlsx")), kPtBr);
        QCOMPARE(m.nome, QStringLiteral("Dados"));
        QCOMPARE(m.linhas, 6);
        QCOMPARE(m.colunas, 4);
        QCOMPARE(m.zoomPorCento, 80);
        QCOMPARE(m.larguraPadraoColunas, 10.71);
        QCOMPARE(m.largurasColunas.at(1), 20.0);
        QCOMPARE(m.alturasLinhas.at(5), 30.0);
        QCOMPARE(m.texto(0, 2), QStringLiteral("漢字"));                                  // phonetic guide left out
        QCOMPARE(m.texto(0, 3), QStringLiteral("quebra\r com escape e _x0041_ literal")); // _xHHHH_ decoded
        QCOMPARE(m.texto(1, 1), QStringLiteral("rica embutida"));
        QCOMPARE(m.texto(1, 2), QStringLiteral("01/01/2024 12:30")); // a cell of type "d"
        QCOMPARE(m.texto(3, 0), QStringLiteral("sem referência"));
        QCOMPARE(m.texto(3, 1), QStringLiteral("3,5"));

        // A chart sheet before it: the first worksheet is read.
        const xls::FolhaLida g = xlsx::lerPrimeiraFolha(fixture(QStringLiteral("grafico_primeiro.xlsx")), kPtBr);
        QCOMPARE(g.nome, QStringLiteral("Dados"));
        QCOMPARE(g.textos, m.textos);
    }

    // The same data saved as .xls and as .xlsx give the same sheet.
    void mesmaFolhaQueXls_data()
    {
        QTest::addColumn<QString>("xlsx");
        QTest::addColumn<QString>("xls");
        // (LibreOffice's .xlsx of the times workbook stores some values as 0: not the same data.)
        for (const char *nome : {"libreoffice_calc", "gnumeric_calc"})
            QTest::newRow(nome) << fixture(QLatin1String(nome) + QStringLiteral(".xlsx"))
                                << QStringLiteral(XLS_FIXTURES "/") + QLatin1String(nome) + QStringLiteral(".xls");
    }

    void mesmaFolhaQueXls()
    {
        QFETCH(QString, xlsx);
        QFETCH(QString, xls);
        const xls::FolhaLida a = xlsx::lerPrimeiraFolha(xlsx, kPtBr);
        const xls::FolhaLida b = xls::lerPrimeiraFolha(xls, kPtBr);
        const QStringList d = diferencas(a, b);
        QVERIFY2(d.isEmpty(), qPrintable(d.mid(0, 30).join(u'\n')));
        QCOMPARE(a.mesclagens.size(), b.mesclagens.size());
        for (std::size_t i = 0; i < a.mesclagens.size(); ++i)
            QCOMPARE((std::array{a.mesclagens[i].primeiraLinha, a.mesclagens[i].ultimaLinha,
                                 a.mesclagens[i].primeiraColuna, a.mesclagens[i].ultimaColuna}),
                     (std::array{b.mesclagens[i].primeiraLinha, b.mesclagens[i].ultimaLinha,
                                 b.mesclagens[i].primeiraColuna, b.mesclagens[i].ultimaColuna}));
    }

    // The reading tells how far it got as the shared strings and the sheet are expanded, up
    // to 1000 at its end, through the fast scanner or the full reader, and stops when the
    // caller throws from it; the workbook is then read again as if nothing had happened.
    void progressoEParada_data()
    {
        QTest::addColumn<bool>("comentario"); // the full reader reads the sheet
        QTest::addColumn<int>("parada");      // thrown at the first value at or past it (-1: never)
        QTest::newRow("até o fim") << false << -1;
        QTest::newRow("nos textos compartilhados") << false << 100;
        QTest::newRow("na planilha") << false << 700;
        QTest::newRow("leitor completo, até o fim") << true << -1;
        QTest::newRow("leitor completo, na planilha") << true << 700;
    }

    void progressoEParada()
    {
        QFETCH(bool, comentario);
        QFETCH(int, parada);
        const QString arquivo = pastaGrande(trabalho_.filePath(QStringLiteral("acompanhada.xlsx")), comentario);
        QVERIFY(!arquivo.isEmpty());
        const LeituraAcompanhada leitura(
            parada, [&](const xls::ProgressoLeitura &p) { return xlsx::lerPrimeiraFolha(arquivo, kPtBr, p); });
        QCOMPARE(leitura.parou, parada >= 0);
        QVERIFY2(leitura.falha().isEmpty(), qPrintable(leitura.falha()));
        const xls::FolhaLida semProgresso = xlsx::lerPrimeiraFolha(arquivo, kPtBr);
        QCOMPARE(semProgresso.linhas, 20000);
        QCOMPARE(semProgresso.texto(19999, 3), QStringLiteral("linha 19999 coluna 3"));
        QCOMPARE(semProgresso.texto(19999, 4), QStringLiteral("19999,5"));
        if (!leitura.parou)
            QVERIFY(leitura.folha.textos == semProgresso.textos);
    }

    // Damaged and hostile packages: refused quickly with a message that says why.
    void pacotesHostis_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("trecho");
        const auto linha = [](const char *arquivo, const char *trecho) {
            QTest::newRow(arquivo) << fixture(QStringLiteral("hostis/") + QLatin1String(arquivo))
                                   << QString::fromUtf8(trecho);
        };
        linha("bomba_razao.xlsx", "compactação fora de qualquer proporção");
        linha("bomba_3gb.xlsx", "para 3.221.225.472 bytes");
        linha("alem_do_declarado.xlsx", "se expande além do tamanho que declara");
        linha("caminho_fora.xlsx", "\"../../../../etc/passwd\", fora do pacote");
        linha("caminho_absoluto.xlsx", "\"file:///etc/passwd\", fora do pacote");
        linha("sem_relacao.xlsx", "a relação da planilha \"Dados\" não foi encontrada");
        linha("laco.xlsx", "a planilha aponta para a própria pasta de trabalho");
        linha("sem_pasta.xlsx", "não aponta para uma pasta de trabalho");
        linha("sem_planilha.xlsx", "falta a parte xl/worksheets/sheet1.xml");
        linha("dimensao_enorme.xlsx", "grande demais para ser lida: 1048576 linhas por 16384 colunas");
        linha("referencia_invalida.xlsx", "a referência de célula \"XFE1\" é inválida");
        linha("xml_malformado.xlsx", "XML inválido na parte xl/worksheets/sheet1.xml (linha 8)");
        linha("entidades.xlsx", "declaração de tipo de documento (DTD)");
        linha("atributos_demais.xlsx", "tem um elemento com mais de 1000 atributos");
        linha("truncada.xlsx", "o pacote zip não pode ser lido");
    }

    void pacotesHostis()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, trecho);
        QElapsedTimer relogio;
        relogio.start();
        try {
            xlsx::lerPrimeiraFolha(arquivo, kPtBr);
            QFAIL("a pasta foi lida");
        } catch (const xls::ErroXls &erro) {
            QVERIFY2(erro.mensagem().contains(trecho), qPrintable(erro.mensagem()));
        }
        QVERIFY(relogio.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(TesteLeitorXlsx)
#include "teste_leitor.moc"
