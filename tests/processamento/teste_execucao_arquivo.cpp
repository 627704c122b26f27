// A run of a delimited file read a window at a time must give what loading the whole file
// into the grid and running the plan over it gives: the same bytes, records and notices,
// whatever the window's size and wherever its edges fall.
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "grade_de_teste.h"
#include "processamento/erro_processamento.h"
#include "processamento/execucao_arquivo.h"
#include "processamento/geracao_plano.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Linhas = std::vector<QStringList>;
// Lets QTest data columns carry the mapping rows fetched with QFETCH(Linhas, …).
Q_DECLARE_METATYPE(Linhas)

namespace {

// What one run of either path leaves behind. registros starts at -1, so a run that threw before
// setting it keeps -1 on both paths.
struct Execucao {
    QByteArray bytes;
    qsizetype registros = -1;
    QStringList avisos;
    bool utf8 = false;
    QString erro;
};

// Opens the output file truncated, runs the given code on it, and turns an ErroPlandora into a
// message. Afterwards it reads back whatever the file holds, so partial output after an error is
// captured too.
template <typename Rodar>
Execucao capturar(const QString &caminhoSaida, Rodar &&rodar)
{
    Execucao e;
    QFile saida(caminhoSaida);
    // If the output file cannot be opened, qFatal aborts the whole test program instead of
    // comparing empty results.
    if (!saida.open(QIODevice::ReadWrite | QIODevice::Truncate))
        qFatal("saída de teste");
    try {
        rodar(saida, e);
    } catch (const ErroPlandora &erro) {
        e.erro = erro.mensagem();
    }
    // Writing left the position at the end, and readAll from there would return nothing.
    saida.seek(0);
    e.bytes = saida.readAll();
    return e;
}

// The grid's way: the whole file loaded, the plan over the grid, the code page else UTF-8.
Execucao pelaGrade(const QString &caminho, const TabelaMapeamento &config, const ParametrosSaida &p,
                   const QString &saida)
{
    return capturar(saida, [&](QFile &destino, Execucao &e) {
        GridDados grade;
        const ResultadoCarga carga = CarregarGradeEntrada(grade, caminho, FormatoEntrada::Texto);
        // The plan is built with the Constante formatting variant and the formats the output
        // parameters ask for.
        const PlanoMapeamento plano(NomesDaGrade(grade), config, VarianteFormatacao::Constante,
                                    FormatosDosParametros(p));
        // The code page is tried first. If a value falls outside it, the file is emptied and
        // rewritten in UTF-8. resize(0) drops the earlier bytes, and seek(0) makes the new writing
        // start at the beginning.
        for (const bool utf8 : {false, true}) {
            destino.resize(0);
            destino.seek(0);
            e.utf8 = utf8;
            // The loop stops at the first attempt that does not end ForaDaPagina. If UTF-8 also
            // reports ForaDaPagina, the loop simply ends with utf8 true.
            if (GravarLinhasDoPlano(p, config, {grade, plano, false}, destino, utf8) != DesfechoGravacao::ForaDaPagina)
                break;
        }
        // Two grid rows are not counted as records, and max keeps the count at zero for smaller
        // grids. A rowCount of 5 gives 3 records, and a rowCount of 1 gives 0.
        e.registros = std::max(0, grade.rowCount() - 2);
        e.avisos = carga.avisos;
    });
}

// config is taken by value, so the run works on this call's own copy, not on the caller's table.
Execucao emJanelas(const QString &caminho, TabelaMapeamento config, const ParametrosSaida &p, const QString &saida,
                   std::size_t janela, const ControleExecucao &controle = {})
{
    return capturar(saida, [&](QFile &destino, Execucao &e) {
        // The file is read janela bytes at a time; controle carries the optional progress callback
        // and stop token.
        const ResultadoExecucao r =
            ExecutarArquivoEmTexto({caminho, FormatoEntrada::Texto, {}}, config, p, destino, controle, janela);
        e.registros = r.registros;
        e.avisos = r.avisos;
        e.utf8 = r.utf8;
    });
}

// Builds a text from a header and quantas copies of modelo, each '#' replaced by the copy's index.
// For example, linhas("a,b\n", 2, "#,v#\n") gives "a,b\n0,v0\n1,v1\n".
QByteArray linhas(const char *cabecalho, int quantas, const char *modelo)
{
    QByteArray t = cabecalho;
    for (int i = 0; i < quantas; ++i)
        t += QByteArray(modelo).replace("#", QByteArray::number(i));
    return t;
}

} // namespace

// Every test shares the temporary folder pasta. Each one overwrites entrada.csv and its output
// files there instead of creating new ones.
class TesteExecucaoArquivo : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;

    // Writes the bytes to entrada.csv, replacing the previous test's input. A failed open or a
    // short write aborts the program.
    QString gravarEntrada(const QByteArray &bytes)
    {
        const QString caminho = pasta.filePath(QStringLiteral("entrada.csv"));
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("entrada de teste");
        return caminho;
    }

private slots:
    void igual_a_grade_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<Linhas>("mapeamento");
        // Column b becomes B under the mask ">" and a is kept, so the output reverses the input's
        // column order.
        const Linhas ab{{"b", "B", "", ">"}, {"a", "a"}};
        // 40 records, each with a quoted field holding the separator, a CR LF, a doubled quote and
        // a bare LF.
        QTest::newRow("aspas com separador, quebras e CR LF dentro")
            << linhas("a,b\r\n", 40, "#,\"x,\r\ny\"\"z\n#\"\r\n") << ab;
        QTest::newRow("aspas sem fechamento no meio") << QByteArray("a,b\n1,x\n2,\"abc\n3,y\n4,z\n") << ab;
        QTest::newRow("aspas sem fechamento no fim") << linhas("a,b\n", 20, "#,v#\n") + "9,\"fim" << ab;
        QTest::newRow("aspas que fecham longe") << QByteArray("a,b\n1,\"x\n\n\n\n\ny\"\"\n\"\"\"\n2,z\n") << ab;
        QTest::newRow("so CR") << linhas("a;b\r", 30, "#;\"q\r#\"\r\r") << ab;
        QTest::newRow("CR LF") << linhas("a|b\r\n", 30, "#|w#\r\n") << ab;
        QTest::newRow("marca UTF-8") << "\xEF\xBB\xBF" + linhas("a,b\n", 20, "#,ç#\n") << ab;
        // The Latin-1 byte comes after 30 plain lines, well past the first small window, so the
        // encoding choice is made only once output has begun.
        QTest::newRow("Latin-1 depois da primeira janela") << linhas("a,b\n", 30, "#,x\n") + "31,ol\xE1\n32,z\n" << ab;
        QTest::newRow("fora da pagina de codigo no fim") << linhas("a,b\n", 30, "#,x\n") + "31,\xCE\xA9\n" << ab;
        QTest::newRow("so cabecalho") << QByteArray("a,b") << ab;
        QTest::newRow("so cabecalho com quebra") << QByteArray("a,b\r\n") << ab;
        QTest::newRow("sem quebra no fim e linhas vazias") << QByteArray("a,b\n\n1,2\n\n\n3,4") << ab;
        // A 300-byte field, then a quoted field spanning two lines, make records longer than every
        // small window.
        QTest::newRow("registro maior que a janela")
            << "a,b\n1," + QByteArray(300, 'x') + "\n2,\"" + QByteArray(200, 'y') + "\n" + QByteArray(90, 'z') + "\"\n"
            << ab;
        QTest::newRow("cabecalho de varias linhas com aspas abertas") << QByteArray("\"a\nb,c\n1,2\n") << Linhas{{"c", "c"}};
        QTest::newRow("mascara que falha tarde")
            << linhas("a,b\n", 30, "#,1\n") + "x,2\n" << Linhas{{"a", "a", "", "[0]"}, {"b", "b"}};
    }

    // Every output format, for windows that put an edge everywhere and the run's own.
    void igual_a_grade()
    {
        QFETCH(QByteArray, texto);
        QFETCH(Linhas, mapeamento);
        const QString entrada = gravarEntrada(texto);
        const TabelaMapeamento config = configDe(mapeamento);
        for (const FormatoSaida formato : {FormatoSaida::Texto, FormatoSaida::Sql, FormatoSaida::Excel}) {
            // One set of output parameters per format: ";" separator, "'" quote, table name "t",
            // with the last option turned on.
            const ParametrosSaida p{";", "'", formato, "t", true};
            const Execucao esperada = pelaGrade(entrada, config, p, pasta.filePath("grade.txt"));
            for (const std::size_t janela : {std::size_t(1), std::size_t(7), std::size_t(64), kJanelaLeitura}) {
                const Execucao obtida = emJanelas(entrada, config, p, pasta.filePath("janelas.txt"), janela);
                if (obtida.bytes != esperada.bytes || obtida.erro != esperada.erro)
                    qWarning() << CodigoFormato(formato) << janela;
                QCOMPARE(obtida.erro, esperada.erro);
                // When the grid path fails, only the message is compared; the bytes, counts and
                // notices of a failed run are not checked.
                if (!esperada.erro.isEmpty())
                    continue; // (what a failed run wrote is thrown away)
                QCOMPARE(obtida.bytes, esperada.bytes);
                QCOMPARE(obtida.registros, esperada.registros);
                QCOMPARE(obtida.avisos, esperada.avisos);
                QCOMPARE(obtida.utf8, esperada.utf8);
            }
        }
    }

    // What a whole read refuses before it converts anything, refused the same way.
    void recusas_como_na_leitura_inteira_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QString>("erro");
        const QString semRegistros = QStringLiteral("O arquivo não tem registros para processar.");
        QTest::newRow("vazio") << QByteArray() << semRegistros;
        QTest::newRow("so a marca UTF-8") << QByteArray("\xEF\xBB\xBF") << semRegistros;
        // The invalid byte sits after 30 lines, past the 7-byte window, yet the whole file must be
        // refused before anything is converted.
        QTest::newRow("marca UTF-8 e bytes que nao sao UTF-8 no fim")
            << "\xEF\xBB\xBF" + linhas("a,b\n", 30, "#,x\n") + "1,\xE1\n"
            << QStringLiteral("O arquivo começa com a marca de UTF-8 mas contém bytes que não são UTF-8 válido.");
        // The mapped field a is missing, and the bytes are not valid UTF-8. The UTF-8 refusal is
        // the one reported, as in the whole read.
        QTest::newRow("marca UTF-8, campo que falta e bytes que nao sao UTF-8")
            << QByteArray("\xEF\xBB\xBF" "x,y\n1,\xE1\n")
            << QStringLiteral("O arquivo começa com a marca de UTF-8 mas contém bytes que não são UTF-8 válido.");
    }
    void recusas_como_na_leitura_inteira()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QString, erro);
        const QString entrada = gravarEntrada(texto);
        for (const std::size_t janela : {std::size_t(7), kJanelaLeitura}) {
            const Execucao e = emJanelas(entrada, configDe({{"a", "a"}}), {}, pasta.filePath("saida.txt"), janela);
            QCOMPARE(e.erro, erro);
        }
    }

    // Progress by the bytes read, and a stop asked midway ends the run at its next block.
    void progresso_e_parada()
    {
        const QString entrada = gravarEntrada(linhas("a,b\n", 2000, "#,valor #\n"));
        const TabelaMapeamento config = configDe({{"a", "a"}});
        std::vector<int> avisados;
        ControleExecucao controle;
        // Progress arrives in thousandths of the file read.
        controle.progresso = [&](int porMil) { avisados.push_back(porMil); };
        // 1000-byte windows over 2000 records give many blocks, hence many progress reports.
        const Execucao inteira = emJanelas(entrada, config, {}, pasta.filePath("saida.txt"), 1000, controle);
        QVERIFY(inteira.erro.isEmpty());
        QCOMPARE(inteira.registros, 2000);
        QVERIFY(avisados.size() > 10);
        // Reports never go backwards, and the last one is 1000, the whole file.
        QVERIFY(std::is_sorted(avisados.begin(), avisados.end()));
        QCOMPARE(avisados.back(), 1000);

        std::stop_source parar;
        controle.parada = parar.get_token();
        int blocos = 0;
        // The stop is asked from inside the third progress report.
        controle.progresso = [&](int) {
            if (++blocos == 3)
                parar.request_stop();
        };
        QFile saida(pasta.filePath("parada.txt"));
        QVERIFY(saida.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // A fresh copy of config for this run, since the earlier call received a copy of its own.
        TabelaMapeamento copia = config;
        QVERIFY_THROWS_EXCEPTION(ExecucaoInterrompida, ExecutarArquivoEmTexto({entrada, FormatoEntrada::Texto, {}},
                                                                              copia, {}, saida, controle, 1000));
        // There is no progress report after the stop, so the run ended at the next block check.
        QCOMPARE(blocos, 3); // nothing written after the stop was asked
        // Output is well under a quarter of a full run, so most records were never written.
        QVERIFY(saida.size() < inteira.bytes.size() / 4);
    }

    // Through the grid (a mapping row without a field name takes the column past the names)
    // the writing tells its progress block by block in the second half of the bar, and a
    // stop asked there ends it.
    void progresso_e_parada_pela_grade()
    {
        const QString entrada = gravarEntrada(linhas("a,b\n", 40000, "#,valor #,mais #\n"));
        // The row with an empty original name forces the grid path instead of direct conversion.
        const Linhas mapeamento{{"a", "a"}, {"", "vazio"}};
        std::vector<int> avisados;
        ControleExecucao controle;
        controle.progresso = [&](int porMil) { avisados.push_back(porMil); };
        TabelaMapeamento config = configDe(mapeamento);
        QFile inteira(pasta.filePath("grade.txt"));
        QVERIFY(inteira.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // No window argument is given, so the run reads with its own default.
        QCOMPARE(ExecutarArquivoEmTexto({entrada, FormatoEntrada::Texto, {}}, config, {}, inteira, controle).registros,
                 40000);
        // At least two reports fall strictly between 500 and 1000, so writing reports block by
        // block in the bar's second half.
        QVERIFY(std::count_if(avisados.begin(), avisados.end(), [](int p) { return p > 500 && p < 1000; }) >= 2);
        QCOMPARE(avisados.back(), 1000);

        std::stop_source parar;
        controle.parada = parar.get_token();
        // The stop is asked only once writing has begun, that is, past 500.
        controle.progresso = [&](int porMil) {
            if (porMil > 500)
                parar.request_stop();
        };
        // The table is rebuilt so the second run starts from the same mapping as the first.
        config = configDe(mapeamento);
        QFile saida(pasta.filePath("grade_parada.txt"));
        QVERIFY(saida.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY_THROWS_EXCEPTION(ExecucaoInterrompida, ExecutarArquivoEmTexto({entrada, FormatoEntrada::Texto, {}},
                                                                              config, {}, saida, controle));
        // Stopping during writing leaves less output than the full run wrote.
        QVERIFY(saida.size() < inteira.size());
    }

    // A stop asked before the run starts: nothing is written, straight from the text or
    // through the grid (a mapping row without a field name).
    void parada_antes_de_comecar()
    {
        const QString entrada = gravarEntrada("a,b\n1,2\n");
        std::stop_source parar;
        // The stop is asked before the call, so each run must end before writing anything.
        parar.request_stop();
        ControleExecucao controle;
        controle.parada = parar.get_token();
        // The first mapping goes the direct way; the second, with a nameless row, goes through the
        // grid.
        for (const Linhas &mapeamento : {Linhas{{"a", "a"}}, Linhas{{"a", "a"}, {"", "vazio"}}}) {
            TabelaMapeamento config = configDe(mapeamento);
            QFile saida(pasta.filePath("parada.txt"));
            QVERIFY(saida.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QVERIFY_THROWS_EXCEPTION(ExecucaoInterrompida, ExecutarArquivoEmTexto({entrada, FormatoEntrada::Texto, {}},
                                                                                  config, {}, saida, controle));
            QCOMPARE(saida.size(), 0);
        }
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TesteExecucaoArquivo)
#include "teste_execucao_arquivo.moc"
