// Writing .xlsx workbooks: every cell comes back as the same text through this program's
// reader, openpyxl and LibreOffice; limits are refused without touching the file there.

#include "csv_libreoffice.h"
#include "xls/erro_xls.h"
#include "xlsx/escritor_xlsx.h"
#include "xlsx/leitor_xlsx.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

namespace {

// Every read in these tests uses this locale, so the texts the reader gives back are compared
// under Brazilian Portuguese conventions.
const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

// In-memory sheet handed to the writer: rows of UTF-8 texts that may differ in length, read
// through the FonteFolha interface.
class Folha : public xls::FonteFolha {
public:
    // With colunas at -1 the width is the longest row's size; any other value is kept as given,
    // even past every row, which lets a two-cell row claim more columns than the format allows.
    explicit Folha(std::vector<std::vector<std::string>> linhas, int colunas = -1) : linhas_(std::move(linhas))
    {
        colunas_ = colunas;
        if (colunas_ < 0)
            for (const auto &l : linhas_)
                colunas_ = std::max(colunas_, int(l.size()));
    }
    int linhas() const override { return int(linhas_.size()); }
    int colunas() const override { return colunas_; }
    // No bounds check on linha, so callers stay below linhas(); a coluna past the end of its row
    // yields an empty view, so short rows read as blank cells on the right.
    std::string_view textoUtf8(int linha, int coluna) const override
    {
        const auto &l = linhas_[std::size_t(linha)];
        return std::size_t(coluna) < l.size() ? std::string_view(l[std::size_t(coluna)]) : std::string_view();
    }

private:
    std::vector<std::vector<std::string>> linhas_;
    int colunas_ = 0;
};

// Texts a spreadsheet could take for something else: numbers, formulas, dates, escapes.
const std::vector<std::vector<std::string>> kTextos = {
    {"nome", "valor", "código", "data"},
    {"Ana", "1.234,56", "007", "01/02/2024"},
    {"José \"Zé\"", "=1+1", "'apóstrofo", "TRUE"},
    {"", "vazia antes", "", "#N/A"},
    {"_x0041_ literal", "linha 1\nlinha 2", "€ — ✓ 😀", "1E+5"},
};

// openpyxl's values, with the _xHHHH_ escapes decoded as the format defines them.
const char *kLerOpenpyxl = R"(
import sys, json, re, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
folhas = []
for ws in wb.worksheets:
    linhas = []
    for linha in ws.iter_rows(values_only=True):
        linhas.append(['' if v is None else re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)
                       if isinstance(v, str) else repr(v) for v in linha])
    folhas.append([ws.title, linhas])
print(json.dumps(folhas))
)";

// Turns one row of kTextos into the QStringList form that the readers' output is compared against;
// linha must be a valid row index.
QStringList textosEsperados(int linha)
{
    QStringList l;
    for (const std::string &t : kTextos[std::size_t(linha)])
        l << QString::fromStdString(t);
    return l;
}

} // namespace

class TesteEscritorXlsx : public QObject {
    Q_OBJECT
    QTemporaryDir pasta_;

private slots:
    void textosDeVolta()
    {
        const QString arquivo = pasta_.filePath(QStringLiteral("textos.xlsx"));
        // A second sheet is written only so the openpyxl check can see that sheets are named
        // Planilha1 and Planilha2 in order.
        const Folha folha(kTextos);
        const Folha segunda({{"segunda"}});
        xlsx::gravarPastaNova(arquivo, {&folha, &segunda});

        // This program's reader: the exact texts.
        const xls::FolhaLida lida = xlsx::lerPrimeiraFolha(arquivo, kPtBr);
        QCOMPARE(lida.nome, QStringLiteral("Planilha1"));
        QCOMPARE(lida.linhas, int(kTextos.size()));
        // value(c) gives an empty string for a column past the expected row, so a reader reporting
        // extra columns must leave them blank.
        for (int r = 0; r < lida.linhas; ++r)
            for (int c = 0; c < lida.colunas; ++c)
                QCOMPARE(lida.texto(r, c), textosEsperados(r).value(c));

        // openpyxl: two sheets of strings.
        QProcess python;
        // The script gets the workbook path as its argument and prints JSON of [title, rows] pairs
        // per sheet; a nonzero exit fails with Python's stderr as the message.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kLerOpenpyxl), arquivo});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Each element is [title, rows]; index 0 holds the title and index 1 the rows, each row a
        // list of strings.
        const QJsonArray folhas = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QCOMPARE(folhas.size(), 2);
        QCOMPARE(folhas[0].toArray()[0].toString(), QStringLiteral("Planilha1"));
        QCOMPARE(folhas[1].toArray()[0].toString(), QStringLiteral("Planilha2"));
        const QJsonArray linhas = folhas[0].toArray()[1].toArray();
        QCOMPARE(linhas.size(), qsizetype(kTextos.size()));
        for (int r = 0; r < linhas.size(); ++r) {
            QStringList l;
            for (const QJsonValue &v : linhas[r].toArray())
                l << v.toString();
            QCOMPARE(l, textosEsperados(r));
        }

        // LibreOffice: its CSV export of the first sheet, texts as they are (never numbers).
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // Skipping here still leaves the checks against this program's reader and openpyxl counted
        // as passed.
        if (soffice.isEmpty())
            QSKIP("soffice (LibreOffice) não está instalado");
        QProcess lo;
        // HOME and the UserInstallation profile both point into the temporary folder, so
        // LibreOffice creates its profile there instead of using the user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), pasta_.path());
        lo.setProcessEnvironment(env);
        lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + pasta_.filePath(QStringLiteral("perfil")),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1046,false,true,true"),
                           QStringLiteral("--outdir"), pasta_.filePath(QStringLiteral("csv")), arquivo});
        QVERIFY(lo.waitForFinished(300000));
        // The converter names its output after the input's base name, inside the csv folder passed
        // as --outdir.
        QFile csv(pasta_.filePath(QStringLiteral("csv/textos.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const auto pelaLibreOffice = lerCsv(QString::fromUtf8(csv.readAll()));
        QCOMPARE(pelaLibreOffice.size(), kTextos.size());
        for (std::size_t r = 0; r < kTextos.size(); ++r)
            QCOMPARE(pelaLibreOffice[r], textosEsperados(int(r)));
    }

    // A cell or sheet over the format's limits is refused, and the file there stays as it was.
    void limitesNaoTocamNoArquivo_data()
    {
        // trecho is a fragment the refusal message must contain; caracteres sizes the second cell
        // of the only row; colunas is passed as the sheet's declared width.
        QTest::addColumn<int>("caracteres");
        QTest::addColumn<int>("colunas");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("célula longa demais")
            << xls::kMaxCaracteresCelula + 1 << -1 << QStringLiteral("mais de 32.767 caracteres");
        QTest::newRow("colunas demais") << 1 << xlsx::kMaxColunas + 1 << QStringLiteral("16.384");
    }

    void limitesNaoTocamNoArquivo()
    {
        QFETCH(int, caracteres);
        QFETCH(int, colunas);
        QFETCH(QString, trecho);
        // A valid workbook is written first so the refused save can be shown to leave it readable
        // and unchanged.
        const QString arquivo = pasta_.filePath(QStringLiteral("existente.xlsx"));
        const Folha antes({{"antes"}});
        xlsx::gravarPastaNova(arquivo, {&antes});
        // With colunas at -1 the width is 2; with kMaxColunas + 1 the sheet claims 16,385 columns
        // while holding only the cells "ok" and "x".
        const Folha grande({{"ok", std::string(std::size_t(caracteres), 'x')}}, colunas);
        try {
            xlsx::gravarPastaNova(arquivo, {&grande});
            QFAIL("a pasta foi gravada");
        } catch (const xls::ErroXls &erro) {
            QVERIFY2(erro.mensagem().contains(trecho), qPrintable(erro.mensagem()));
        }
        QCOMPARE(xlsx::lerPrimeiraFolha(arquivo, kPtBr).texto(0, 0), QStringLiteral("antes"));
        // QDir::Hidden is included so a leftover hidden temporary beside the target would also
        // show up and fail the comparison.
        QCOMPARE(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("existente")),
                 QStringList{QStringLiteral("existente.xlsx")});
    }

    // A save stopped while the sheets are packed returns only once the packing is over: the
    // earlier file is as it was, no half-packed temporary is left beside it, and no thread
    // goes on writing one after the caller was told the save stopped.
    void paradaAoEmpacotar()
    {
        const QString arquivo = pasta_.filePath(QStringLiteral("parada.xlsx"));
        const Folha antes({{"antes"}});
        xlsx::gravarPastaNova(arquivo, {&antes});

        // 150,000 rows of 8 distinct numbers, 1,200,000 cells, so packing lasts long enough to
        // report progress more than once.
        std::vector<std::vector<std::string>> linhas(150000, std::vector<std::string>(8));
        for (std::size_t r = 0; r < linhas.size(); ++r)
            for (std::size_t c = 0; c < 8; ++c)
                linhas[r][c] = std::to_string(r * 8 + c);
        const Folha grande(std::move(linhas));
        struct Parada {};
        int paradoEm = -1;
        // Each entry under /proc/self/task is one thread of this process on Linux; the count is
        // taken before and after the save.
        const auto linhasDeExecucao = [] { return QDir(QStringLiteral("/proc/self/task")).count(); };
        const auto antesDaGravacao = linhasDeExecucao();
        try {
            // The third argument is the progress in thousandths; throwing once it passes
            // kPorMilEmpacotando stops the save in its packing stage.
            xlsx::gravarPastaNova(arquivo, {&grande}, [&](int, int, int porMil) {
                if (porMil > xlsx::kPorMilEmpacotando) {
                    paradoEm = porMil;
                    throw Parada{};
                }
            });
            QFAIL("a pasta foi gravada");
        } catch (const Parada &) {
        }
        // A value of 999 or more would mean the stop came only at the very end, not while packing
        // was still under way.
        QVERIFY2(paradoEm < 999, "a parada devia chegar durante a compactação");
        // The same thread count shows the save waited for its packing threads before letting the
        // exception through.
        QCOMPARE(linhasDeExecucao(), antesDaGravacao);
        QCOMPARE(QDir(pasta_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("parada")),
                 QStringList{QStringLiteral("parada.xlsx")});
        QCOMPARE(xlsx::lerPrimeiraFolha(arquivo, kPtBr).texto(0, 0), QStringLiteral("antes"));
    }
};

// Runs the test class without a GUI application; the .moc include is required because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TesteEscritorXlsx)
#include "teste_escritor.moc"
