// The writer's refusals: sheets over the format's limits and files it cannot extend
// are refused before anything is written, and damaged files never crash it.

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "xls/escritor_xls.h"
#include "xls/registros_biff.h"
#include "teste_escritor_apoio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace xls;
using namespace teste_xls;

class TesteEscritorLimites : public QObject {
    Q_OBJECT

private slots:
    void limitesNoExtremoAceitos();
    void limitesRecusadosSemGravar_data();
    void limitesRecusadosSemGravar();
    void acrescimoRecusadoNaoAlteraArquivo_data();
    void acrescimoRecusadoNaoAlteraArquivo();
    void workbookDanificadoNuncaDerruba();
};

void TesteEscritorLimites::limitesNoExtremoAceitos()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("limites.xls"));
    FonteGerada altas;
    // Every row except the first and the last gets an empty string, so the reader sees only 2
    // cells on this sheet.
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
    // The three sources become the sheets Planilha1, Planilha2 and Planilha3, in this order.
    gravarPastaNova(arquivo, {&altas, &largas, &surrogates});

    const LidoXlrd lido = lerComXlrd(arquivo);
    QVERIFY(lido.ok);
    const Celulas &a = lido.folhas.at(QStringLiteral("Planilha1"));
    QCOMPARE(a.size(), std::size_t(2));
    // Cells are keyed as "row,column", counted from zero; the last row is kMaxLinhas - 1 and holds
    // its own number as text.
    QCOMPARE(a.at(QStringLiteral("65535,0")), QStringLiteral("65535"));
    const Celulas &b = lido.folhas.at(QStringLiteral("Planilha2"));
    QCOMPARE(b.size(), std::size_t(kMaxColunas));
    QCOMPARE(b.at(QStringLiteral("0,255")), QStringLiteral("c255"));
    QCOMPARE(lido.folhas.at(QStringLiteral("Planilha3")).at(QStringLiteral("0,0")),
             QString::fromStdString(repetir("😀", kMaxCaracteresCelula / 2)));
}

// Each message is matched only as a prefix of the error. In the last two rows, 5 rows by 3 columns
// puts the long cell at C5, and 28 columns puts it at AB1; there, 16384 characters outside the BMP
// count as 32768 UTF-16 units, one unit over the cell limit.
void TesteEscritorLimites::limitesRecusadosSemGravar_data()
{
    QTest::addColumn<int>("linhas");
    QTest::addColumn<int>("colunas");
    QTest::addColumn<int>("caracteres"); // of cell (last row, last column)
    QTest::addColumn<bool>("foraDoBmp"); // those characters as surrogate pairs
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("linhas")
        << 70000 << 2 << 3 << false
        << "A planilha tem 70000 linhas; o formato Excel 97-2003 (.xls) aceita no máximo 65536. Nada foi gravado.";
    QTest::newRow("colunas")
        << 10 << 257 << 3 << false
        << "A planilha tem 257 colunas; o formato Excel 97-2003 (.xls) aceita no máximo 256. Nada foi gravado.";
    QTest::newRow("célula longa") << 5 << 3 << 32768 << false << "A célula C5 tem 32768 caracteres";
    QTest::newRow("pares UTF-16") << 1 << 28 << 16384 << true << "A célula AB1 tem 32768 caracteres";
}

void TesteEscritorLimites::limitesRecusadosSemGravar()
{
    QFETCH(int, linhas);
    QFETCH(int, colunas);
    QFETCH(int, caracteres);
    QFETCH(bool, foraDoBmp);
    QFETCH(QString, mensagem);
    FonteGerada f;
    f.l = linhas;
    f.c = colunas;
    // Only the last cell gets the long text; every other cell holds "x".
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
    // The refusal happens before writing, so not even an empty file is created.
    QVERIFY(!QFileInfo::exists(nova));

    // The same oversized sheet must also be refused against an existing file, which must stay byte
    // for byte as it was.
    FonteTabela pequena;
    pequena.definir(0, 0, "original");
    const QString existente = dir.filePath(QStringLiteral("existente.xls"));
    gravarPastaNova(existente, {&pequena});
    const QByteArray antes = conteudo(existente);
    QVERIFY_THROWS_EXCEPTION(ErroXls, gravarPastaNova(existente, {&pequena, &f}));
    QVERIFY_THROWS_EXCEPTION(ErroXls, acrescentarFolha(existente, f));
    // One sheet within the limits and one beyond them: the whole call is refused, not only the bad
    // sheet.
    QVERIFY_THROWS_EXCEPTION(ErroXls, acrescentarFolhas(existente, {&pequena, &f})); // neither is appended
    QCOMPARE(conteudo(existente), antes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// An empty expected message matches any ErroXls, because every text starts with the empty string.
void TesteEscritorLimites::acrescimoRecusadoNaoAlteraArquivo_data()
{
    QTest::addColumn<QString>("origem"); // a fixture, or how to make the file
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("texto") << "texto"
                           << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("vazio") << "vazio"
                           << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("truncado") << "truncado"
                              << "";
    QTest::newRow("sem Workbook") << "sem-workbook"
                                  << "O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).";
    QTest::newRow("posição de planilha errada") << "posicao-errada"
                                                << "A pasta de trabalho está corrompida";
    QTest::newRow("tabela de textos truncada") << "sst-truncada"
                                               << "A pasta de trabalho está corrompida";
    QTest::newRow("criptografada") << "criptografada.xls"
                                   << "A pasta de trabalho está protegida por senha";
    QTest::newRow("Excel 95") << "excel95_book.xls"
                              << "A pasta de trabalho foi gravada numa versão do Excel anterior à 97";
    QTest::newRow("Excel 95 em Workbook") << "excel95_workbook.xls"
                                          << "A pasta de trabalho foi gravada numa versão do Excel anterior à 97";
}

void TesteEscritorLimites::acrescimoRecusadoNaoAlteraArquivo()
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
        // A valid OLE container whose only stream is not called Workbook.
        gravarFluxosOle(arquivo, {FluxoOle{QStringLiteral("Outro"), QByteArray(5000, 'z')}});
    } else {
        gravarPastaNova(arquivo, {&f});
        if (origem != u"truncado") {
            // Relies on the Workbook being the first stream read back from a file written by
            // gravarPastaNova.
            std::vector<FluxoOle> fluxos = lerFluxosOle(arquivo);
            QByteArray &wb = fluxos[0].dados;
            const std::span<const uint8_t> s(reinterpret_cast<const uint8_t *>(wb.constData()), std::size_t(wb.size()));
            LeitorRegistros leitor(s);
            RegistroBiff r;
            // 0x0085 is the BIFF BOUNDSHEET record, whose body starts with the sheet's stream
            // offset; 0x00FC is SST, the shared string table.
            const uint16_t procurado = origem == u"posicao-errada" ? 0x0085 : 0x00FC;
            // Scans the records until the wanted id; if the id never appears, the comparison below
            // fails.
            while (leitor.proximo(r) && r.id != procurado) {
            }
            QCOMPARE(r.id, procurado);
            // r.posicao is where the record header starts; adding 4 skips its 2-byte id and 2-byte
            // length.
            const qsizetype corpo = qsizetype(r.posicao) + 4;
            if (origem == u"posicao-errada") { // the sheet's offset points inside the globals
                wb[corpo] = 8;
                wb[corpo + 1] = wb[corpo + 2] = wb[corpo + 3] = 0;
            } else { // the first string claims more characters than the table holds
                // In SST, the two 4-byte counts come first, so the first string's 2-byte length
                // sits at body + 8; 0xFF then 0x7F makes it 0x7FFF = 32767 characters.
                wb[corpo + 8] = char(0xFF);
                wb[corpo + 9] = 0x7F;
            }
            gravarFluxosOle(arquivo, fluxos);
        } else {
            QByteArray bytes = conteudo(arquivo);
            // Cuts the whole container file in half, not only the Workbook stream.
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

void TesteEscritorLimites::workbookDanificadoNuncaDerruba()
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
    // A fixed seed makes the same damage happen on every run.
    std::mt19937 sorteio(20261212);
    int recusados = 0;
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        std::vector<FluxoOle> fluxos = original;
        QByteArray &wb = fluxos[0].dados;
        // Odd attempts may change any byte of the stream, even ones only its first 600 bytes.
        const std::size_t limite = tentativa % 2 ? std::size_t(wb.size()) : 600; // half of them in the globals
        // Overwrites between 1 and 6 bytes, each at a random position below the limit.
        for (unsigned k = 0, n = 1 + sorteio() % 6; k < n; ++k)
            wb[qsizetype(sorteio() % limite)] = char(sorteio());
        // Attempts 0, 10, 20 and so on also cut the stream to a random length shorter than it was.
        if (tentativa % 10 == 0)
            wb.truncate(qsizetype(sorteio() % std::size_t(wb.size())));
        // The container is rewritten whole, so only the Workbook stream is damaged, never the OLE
        // structure.
        gravarFluxosOle(arquivo, fluxos);
        const QByteArray antes = conteudo(arquivo);
        try {
            acrescentarFolha(arquivo, a);
            // An accepted append must still leave a readable container.
            QVERIFY(!lerFluxosOle(arquivo).empty());
        } catch (const ErroXls &) {
            ++recusados;
            QCOMPARE(conteudo(arquivo), antes);
        }
    }
    // At least one refusal shows that the damage reaches the writer's checks.
    QVERIFY(recusados > 0);
}

QTEST_MAIN(TesteEscritorLimites)
#include "teste_escritor_limites.moc"
