// Reading workbooks written by xlwt, LibreOffice and Gnumeric: every cell's text must equal what
// LibreOffice Calc shows for it in Brazilian Portuguese (its CSV export "as shown", run
// live), plus the sheet's merges, sizes and zoom.
//
// Comparison rules, the same for both sides: leading and trailing characters <= 0x20 are
// removed and line breaks (CR LF, CR) become LF; a cell missing on one side is empty.

#include "xls/erro_xls.h"
#include "xls/leitor_xls.h"
#include "comparacao_libreoffice.h"
#include "leitura_acompanhada.h"
#include "teste_escritor_apoio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <set>

using namespace xls;

namespace {

const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

QString fixture(const QString &nome) { return QStringLiteral(XLS_FIXTURES "/") + nome; }

// Fixtures compared with LibreOffice, in one soffice run.
const QStringList kComparadas = {
    QStringLiteral("xlwt_tipos.xls"),
    QStringLiteral("xlwt_sst_longa.xls"),
    QStringLiteral("xlwt_1904.xls"),
    QStringLiteral("libreoffice_calc.xls"),
    QStringLiteral("gnumeric_tipos.xls"),
    QStringLiteral("gnumeric_calc.xls"),
    QStringLiteral("xlwt_horas.xls"),
    QStringLiteral("libreoffice_horas.xls"),
    QStringLiteral("gnumeric_horas.xls"),
    QStringLiteral("xlwt_horas_1904.xls"),
    QStringLiteral("libreoffice_horas_1904.xls"),
    QStringLiteral("gnumeric_horas_1904.xls"),
};

// Cells where this reader deliberately shows something else than LibreOffice:
// - booleans in General cells: LibreOffice shows 1 and 0, the spreadsheet's words are shown;
// - serial dates 1 to 60 of the 1900 system: LibreOffice counts from 30/12/1899 without the
//   29/02/1900 that the 1900 system has, so it shows them one day early.
struct Deliberada {
    const char *arquivo;
    int linha, coluna;
    const char *texto;
};
const Deliberada kDeliberadas[] = {
    {"xlwt_tipos.xls", 62, 0, "VERDADEIRO"},     {"xlwt_tipos.xls", 62, 1, "FALSO"},
    {"xlwt_tipos.xls", 63, 3, "VERDADEIRO"},     {"xlwt_tipos.xls", 63, 4, "FALSO"},
    {"gnumeric_tipos.xls", 62, 0, "VERDADEIRO"}, {"gnumeric_tipos.xls", 62, 1, "FALSO"},
    {"gnumeric_tipos.xls", 63, 3, "VERDADEIRO"}, {"gnumeric_tipos.xls", 63, 4, "FALSO"},
};

// Times with a part of a second the format does not show: the spreadsheet rounds them to
// the second, and 23:59:59,9 is the next day's midnight; LibreOffice cuts that part off.
// The cells of 22/09/2017 23:59:59,91 and 01/01/2000 02:57:46,598 in the formats of
// xlwt_tipos.xls (and its copy saved by Gnumeric), as this reader shows them.
struct Celula {
    int linha, coluna;
    const char *texto;
};
const Celula kSegundosArredondados[] = {
    {35, 3, "23/09/2017"},
    {36, 3, "23 de set de 17"},
    {37, 3, "23/set"},
    {39, 3, "12:00 AM"},
    {40, 3, "12:00:00 AM"},
    {40, 4, "02:57:47 AM"},
    {41, 3, "00:00"},
    {42, 3, "00:00:00"},
    {42, 4, "02:57:47"},
    {44, 3, "00:00"},
    {44, 4, "57:47"},
    {47, 3, "23/09/2017"},
    {48, 3, "sábado, 23 de setembro de 2017"},
    {49, 3, "sáb 23/09/17"},
    {51, 4, "2000-01-01 02:57:47"},
    {55, 3, "0 h 0 min"},
    {58, 3, "23/9"},
};

} // namespace

class TesteLeitor : public QObject {
    Q_OBJECT

    QTemporaryDir trabalho_;
    QString csvs_;
    QString problemaSoffice_;
    QString grande_; // 20,000 rows of distinct texts: a few MB of strings, then of cells

private slots:
    void initTestCase()
    {
        QVERIFY(trabalho_.isValid());
        grande_ = trabalho_.filePath(QStringLiteral("grande.xls"));
        teste_xls::FonteGerada fonte;
        fonte.l = 20000;
        fonte.c = 5;
        fonte.texto = [](int l, int c) { return "linha " + std::to_string(l) + " coluna " + std::to_string(c); };
        gravarPastaNova(grande_, {&fonte});
        csvs_ = trabalho_.filePath(QStringLiteral("csv"));
        QStringList arquivos;
        for (const QString &f : kComparadas)
            arquivos << fixture(f);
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
            QTest::newRow(qPrintable(f)) << f;
    }

    void mesmoTextoQueLibreOffice()
    {
        QFETCH(QString, arquivo);
        if (!problemaSoffice_.isEmpty())
            QSKIP(qPrintable(problemaSoffice_));
        const FolhaLida f = lerPrimeiraFolha(fixture(arquivo), kPtBr);

        std::map<std::pair<int, int>, QString> deliberadas;
        for (const Deliberada &d : kDeliberadas)
            if (arquivo == QLatin1String(d.arquivo))
                deliberadas[{d.linha, d.coluna}] = QString::fromUtf8(d.texto);
        if (arquivo.endsWith(QLatin1String("_tipos.xls")))
            for (const Celula &d : kSegundosArredondados)
                deliberadas[{d.linha, d.coluna}] = QString::fromUtf8(d.texto);

        const QStringList diferencas = diferencasComLibreOffice(f, csvs_, arquivo, deliberadas);
        QVERIFY2(diferencas.isEmpty(), qPrintable(QString::number(diferencas.size()) + QStringLiteral(" diferenças:\n")
                                                  + diferencas.mid(0, 60).join(u'\n')));
    }

    // The first sheet by position is read even when another one was active; its name,
    // merges, sizes and zoom come along.
    void estruturaDaFolha()
    {
        const FolhaLida f = lerPrimeiraFolha(fixture(QStringLiteral("xlwt_tipos.xls")), kPtBr);
        QCOMPARE(f.nome, QStringLiteral("Formatos"));
        QCOMPARE(f.zoomPorCento, 150);
        std::set<std::array<int, 4>> mesclagens;
        for (const Mesclagem &m : f.mesclagens)
            mesclagens.insert({m.primeiraLinha, m.ultimaLinha, m.primeiraColuna, m.ultimaColuna});
        QCOMPARE(mesclagens, (std::set<std::array<int, 4>>{{64, 65, 0, 2}, {64, 64, 4, 6}}));
        QCOMPARE(f.texto(64, 0), QStringLiteral("mesclada"));
        QCOMPARE(f.alturasLinhas.at(64), 30.0);
        QCOMPARE(f.alturasLinhas.count(0), std::size_t(0));
        // 30 and 5 characters as given to xlwt (with the cell padding) show as 29,29 and 4,29.
        QCOMPARE(f.largurasColunas.at(0), 29.29);
        QCOMPARE(f.largurasColunas.at(3), 4.29);
        // The used range ends at the last value or merge, not at a formatted empty cell.
        QCOMPARE(f.linhas, 66);
        QCOMPARE(f.colunas, 10);

        const FolhaLida lo = lerPrimeiraFolha(fixture(QStringLiteral("libreoffice_calc.xls")), kPtBr);
        QCOMPARE(lo.nome, QStringLiteral("Calc"));
        QCOMPARE(lo.zoomPorCento, 100);
        QCOMPARE(lo.mesclagens.size(), std::size_t(1));
        QCOMPARE(lo.largurasColunas.size(), std::size_t(7)); // only the used columns
        QCOMPARE(lo.largurasColunas.at(0), 17.14);
        QCOMPARE(lo.larguraPadraoColunas, 8.43);
        QVERIFY(lo.alturasLinhas.count(0));
        QVERIFY(std::abs(lo.alturasLinhas.at(0) - 28.35) < 0.3); // 1 cm
    }

    // A BIFF8 workbook in a stream named "Book" (as Excel 5.0/95 named it) is read.
    void biff8NoFluxoBook()
    {
        const FolhaLida f = lerPrimeiraFolha(fixture(QStringLiteral("biff8_em_book.xls")), kPtBr);
        const FolhaLida g = lerPrimeiraFolha(fixture(QStringLiteral("xlwt_1904.xls")), kPtBr);
        QCOMPARE(f.textos, g.textos);
        QCOMPARE(f.texto(0, 0), QStringLiteral("01/01/1904 00:00"));
    }

    // The reading tells how far it got as it goes, up to 1000 at its end, and stops when
    // the caller throws from it; the workbook is then read again as if nothing had happened.
    void progressoEParada_data()
    {
        QTest::addColumn<int>("parada"); // thrown at the first value at or past it (-1: never)
        QTest::newRow("até o fim") << -1;
        QTest::newRow("ao abrir") << 0;
        QTest::newRow("na tabela de textos") << 150;
        QTest::newRow("nos textos da planilha") << 600;
    }

    void progressoEParada()
    {
        QFETCH(int, parada);
        const LeituraAcompanhada leitura(
            parada, [&](const ProgressoLeitura &p) { return lerPrimeiraFolha(grande_, kPtBr, p); });
        QCOMPARE(leitura.parou, parada >= 0);
        QVERIFY2(leitura.falha().isEmpty(), qPrintable(leitura.falha()));
        const FolhaLida semProgresso = lerPrimeiraFolha(grande_, kPtBr);
        QCOMPARE(semProgresso.linhas, 20000);
        QCOMPARE(semProgresso.texto(19999, 4), QStringLiteral("linha 19999 coluna 4"));
        if (!leitura.parou)
            QVERIFY(leitura.folha.textos == semProgresso.textos);
    }

    void pastasQueNaoSePodemLer_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("senha") << "criptografada.xls"
                               << "A pasta de trabalho está protegida por senha e não pode ser lida.";
        QTest::newRow("excel 95 em Book") << "excel95_book.xls"
                                          << "Formato do Excel 5.0/95 não suportado; salve a pasta como Excel 97-2003.";
        QTest::newRow("excel 95 em Workbook")
            << "excel95_workbook.xls"
            << "Formato do Excel 5.0/95 não suportado; salve a pasta como Excel 97-2003.";
        QTest::newRow("não OLE") << "gerar_fixtures.py"
                                 << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    }

    void pastasQueNaoSePodemLer()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, mensagem);
        try {
            lerPrimeiraFolha(fixture(arquivo), kPtBr);
            QFAIL("a pasta foi lida");
        } catch (const ErroXls &e) {
            QCOMPARE(e.mensagem(), mensagem);
        }
    }
};

QTEST_MAIN(TesteLeitor)
#include "teste_leitor.moc"
