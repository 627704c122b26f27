// plandora-lote's manners on the command line: help, version, usage errors and messages
// as a table run against the real program; standard input and output standing for files
// so that it works in a pipe; nothing left in the temporary folder however a run ends.
#include "execucao_lote.h"
#include "xls/leitor_xls.h"
#include "../apoio.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Two lines delimited by semicolons, with a non-ASCII city name; several tests feed them through
// standard input.
const QByteArray kCsv = "nome;cidade\nAna;Belém\n";

// Standard output matches esperado exactly, or only starts with it when it ends in "…".
bool confere(const QByteArray &obtido, const QByteArray &esperado)
{
    // In a UTF-8 source, "…" is three bytes, so chopped(3) removes exactly it and leaves the
    // prefix to compare.
    return esperado.endsWith("…") ? obtido.startsWith(esperado.chopped(3)) : obtido == esperado;
}

// The files a folder holds, hidden ones too.
QStringList arquivosEm(const QString &pasta)
{
    // QDir::System also lists sockets, FIFOs and broken links, so no leftover can hide from the
    // emptiness checks.
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// A delimited text file of about megas megabytes.
QString textoGrande(const QString &caminho, int megas)
{
    QByteArray linhas = "id,nome,cidade\n";
    // << binds tighter than <, so the loop runs until the size reaches megas MiB; for example, 12
    // gives 12582912 bytes.
    for (int i = 0; linhas.size() < megas << 20; ++i)
        linhas += QByteArray::number(i) + ",Nome " + QByteArray::number(i % 1000) + ",Cidade\n";
    // The path written is returned, so callers can pass it straight to the command.
    return gravarArquivo(caminho, linhas);
}

} // namespace

class TesteLinhaDeComando : public QObject {
    Q_OBJECT
private slots:
    // Each row: the arguments, standard input, the status, standard output and standard
    // error expected ("…" at the end: only its start).
    void maneiras_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("saida");
        QTest::addColumn<QByteArray>("erro");
        // PLANDORA_VERSAO must expand to a string literal for this concatenation to compile.
        const QByteArray versao = "plandora-lote " PLANDORA_VERSAO "\n";
        const QByteArray usoConverter = "uso: plandora-lote converter ARQUIVO --saida TEXT|EXCEL|SQL [OPÇÕES] [-o ARQ]\n"
                                        "Use plandora-lote converter --help.\n";
        const QByteArray usoGeral = "uso: plandora-lote [--locale NOME] [--codificacao NOME] COMANDO [ARGUMENTOS]\n"
                                    "Use plandora-lote COMANDO --help.\n";

        QTest::newRow("--help") << QStringList{"--help"} << QByteArray() << 0
                                << QByteArray("uso: plandora-lote [--locale NOME] [--codificacao NOME] COMANDO…")
                                << QByteArray();
        QTest::newRow("-h depois de --locale")
            << QStringList{"--locale", "pt_BR", "-h"} << QByteArray() << 0 << QByteArray("uso: plandora-lote […")
            << QByteArray();
        QTest::newRow("ajuda de um comando so")
            << QStringList{"grade", "--help"} << QByteArray() << 0
            << QByteArray("uso: plandora-lote grade ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML] [--registro CAMINHO [--levar CAMINHO,...]]\n"
                          "Carrega ARQUIVO como o botão de entrada do formato e escreve a grade de entrada em\n…")
            << QByteArray();
        // -h wins even though x.csv does not exist: help is printed with status 0 and the file is
        // never read.
        QTest::newRow("-h no fim de um converter")
            << QStringList{"converter", "x.csv", "--saida", "TEXT", "-h"} << QByteArray() << 0
            << QByteArray("uso: plandora-lote converter ARQUIVO…") << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << QByteArray() << 0 << versao << QByteArray();
        // --version also wins after a command and after an unknown command, with status 0.
        QTest::newRow("--version depois do comando")
            << QStringList{"converter", "x.csv", "--version"} << QByteArray() << 0 << versao << QByteArray();
        QTest::newRow("--version apos comando errado")
            << QStringList{"girar", "--version"} << QByteArray() << 0 << versao << QByteArray();
        // With no arguments at all, the reason is followed by the general synopsis, and the status
        // is 2.
        QTest::newRow("sem comando")
            << QStringList{} << QByteArray() << 2 << QByteArray() << "plandora-lote: falta o COMANDO\n" + usoGeral;
        QTest::newRow("opcao global desconhecida") << QStringList{"--ajuda"} << QByteArray() << 2 << QByteArray()
                                                   << "plandora-lote: opção desconhecida: --ajuda\n" + usoGeral;
        QTest::newRow("comando desconhecido") << QStringList{"girar", "x.csv"} << QByteArray() << 2 << QByteArray()
                                              << "plandora-lote: comando desconhecido: girar\n" + usoGeral;
        QTest::newRow("opcao desconhecida do comando")
            << QStringList{"converter", "-", "--saida", "TEXT", "--socorro"} << kCsv << 2 << QByteArray()
            << "plandora-lote: opção desconhecida: --socorro\n" + usoConverter;
        QTest::newRow("valor errado")
            << QStringList{"converter", "-", "--saida=PDF"} << kCsv << 2 << QByteArray()
            << "plandora-lote: --saida precisa ser TEXT, EXCEL ou SQL\n" + usoConverter;
        QTest::newRow("--opcao=valor")
            << QStringList{"converter", "-", "--saida=TEXT", "--delimitador='"} << kCsv << 0
            << QByteArray("'Ana','Bel\xE9m'\r\n") << QByteArray();
        // "--" ends the options, so "--help" is taken as a file name, and reading it fails with
        // status 1.
        QTest::newRow("-- antes de um arquivo que parece opcao")
            << QStringList{"--codificacao=UTF-8", "grade", "--", "--help"} << QByteArray() << 1 << QByteArray()
            << QByteArray("plandora-lote: --help: …");
        QTest::newRow("formatar com --locale depois do comando")
            << QStringList{"formatar", "--locale", "en_US", "[#,##0.00]", "1234"} << QByteArray() << 0
            << QByteArray("1,234.00\n") << QByteArray();
        // After the mask, every argument is a value, even ones that look like -h or --version, and
        // each is printed as the mask shapes it.
        QTest::newRow("formatar: depois da mascara, tudo e valor")
            << QStringList{"formatar", ">", "-h", "--version"} << QByteArray() << 0 << QByteArray("-H\n--VERSION\n")
            << QByteArray();
        QTest::newRow("formatar: locale desconhecido recusado")
            << QStringList{"formatar", "--locale", "xx_QQ", ">", "a"} << QByteArray() << 2 << QByteArray()
            << QByteArray("plandora-lote: locale desconhecido: xx_QQ\nuso: plandora-lote formatar…");
        QTest::newRow("erro de leitura nomeia o arquivo")
            << QStringList{"grade", "/nao/existe.json"} << QByteArray() << 1 << QByteArray()
            << QByteArray("plandora-lote: /nao/existe.json: …");
        // Standard input is named "-" in messages, like any file.
        QTest::newRow("entrada padrao vazia")
            << QStringList{"grade", "-"} << QByteArray() << 1 << QByteArray() << QByteArray("plandora-lote: -: File is empty\n");
        QTest::newRow("entrada padrao que nao e planilha")
            << QStringList{"grade", "-", "--formato", "EXCEL"} << QByteArray("a,b\n") << 1 << QByteArray()
            << QByteArray("plandora-lote: -: …");
    }
    void maneiras()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, entrada);
        QFETCH(int, status);
        QFETCH(QByteArray, saida);
        QFETCH(QByteArray, erro);
        // Standard error is checked first, so a failing run shows its message before the output
        // comparison.
        const Execucao e = executar(argumentos, {}, {}, entrada);
        QVERIFY2(confere(e.erro, erro), e.erro.constData());
        QVERIFY2(confere(e.saida, saida), e.saida.constData());
        QCOMPARE(e.status, status);
    }

    void entrada_padrao_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("grade, TEXT sem --formato")
            << QStringList{"grade", "-"} << kCsv << QByteArray("[\"nome\",\"cidade\"]\n[\"Ana\",\"Belém\"]\n");
        QTest::newRow("grade, JSON") << QStringList{"grade", "-", "--formato", "JSON"} << QByteArray("[{\"a\":1}]")
                                     << QByteArray("[\"a\"]\n[\"1\"]\n");
        QTest::newRow("converter para -o -")
            << QStringList{"converter", "-", "--saida", "TEXT", "--delimitador", "'", "-o", "-"} << kCsv
            << QByteArray("'Ana','Bel\xE9m'\r\n");
        QTest::newRow("converter direto com layout")
            << QStringList{"converter", "-",           "--saida", "SQL",      "--tabela",
                           "clientes",  "--separador", ";",       "--layout", fixture("converter/layout_clientes.txt")}
            << lerArquivo(fixture("converter/clientes.csv")) << lerArquivo(fixture("converter/esperado_sql.sql"));
        QTest::newRow("layout") << QStringList{"layout", "-"} << kCsv << QByteArray("5,3\r\ncw 0,150\r\n");
    }
    void entrada_padrao()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, entrada);
        QFETCH(QByteArray, esperado);
        const Execucao e = executar(argumentos, {}, {}, entrada);
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.status, 0);
        // Only the first esperado.size() bytes are compared.
        QCOMPARE(e.saida.left(esperado.size()), esperado);
    }

    // Standard input redirected from a file is that file, read where it lies.
    void entrada_padrao_de_um_arquivo()
    {
        QProcess p;
        // Unlike executar, this feeds standard input from the file itself and not from a pipe.
        p.setStandardInputFile(fixture("converter/clientes.csv"));
        p.start(QStringLiteral(PLANDORA_LOTE), {"converter", "-", "--saida", "SQL", "--tabela", "clientes",
                                                "--separador", ";", "--layout", fixture("converter/layout_clientes.txt")});
        // The wait is capped at 60 seconds, so a hung process fails the test instead of stalling
        // it.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.readAllStandardOutput(), lerArquivo(fixture("converter/esperado_sql.sql")));
    }

    // enviar takes standard input as well: it is read, and the server is called.
    void enviar_entrada_padrao()
    {
        // Port 1 on the loopback address gives a server out of reach, and the credentials only
        // need to be present for the call to be attempted.
        const Execucao e = executar({"enviar", "-", "--template", "1"},
                                    {"PLANDORA_EVENTOS_URL=http://127.0.0.1:1", "PLANDORA_EMAIL=a@b.c",
                                     "PLANDORA_SENHA=x"},
                                    {}, kCsv);
        QCOMPARE(e.status, 3); // the server out of reach
        // The error must name the server's address and not a read failure, which shows that
        // standard input was read before the server call.
        QVERIFY2(e.erro.startsWith("plandora-lote: ") && e.erro.contains("127.0.0.1:1")
                     && !e.erro.contains("ler o arquivo"),
                 e.erro.constData());
    }

    // A workbook is binary: it goes through the pipe whole, in and out.
    void planilha_pelo_cano()
    {
        const Execucao lida = executar({"grade", "-", "--formato", "EXCEL"}, {"LC_ALL=pt_BR.UTF-8"}, {},
                                       lerArquivo(fixture("xls/xlwt_1904.xls")));
        QCOMPARE(lida.status, 0);
        QVERIFY(lida.saida.startsWith("[\"01/01/1904 00:00\",\"sexta-feira 1 janeiro 1904\",\"0\"]\n"));

        QTemporaryDir temporaria;
        // TMPDIR points at an empty folder, so any temporary file the workbook writer leaves
        // behind shows up in the check below.
        const Execucao gravada = executar({"converter", "-", "--saida", "EXCEL", "--incluir-campos", "-o", "-"},
                                          {"TMPDIR=" + temporaria.path()}, {}, "nome,valor\nAna,\"5,5\"\n");
        QCOMPARE(gravada.status, 0);
        QCOMPARE(gravada.erro, QByteArray());
        QCOMPARE(arquivosEm(temporaria.path()), QStringList());
        QTemporaryDir pasta;
        // The bytes from standard output are saved and read back as a workbook: a header plus one
        // row, with "5,5" kept whole as text in one cell.
        const QString arquivo = gravarArquivo(pasta.filePath("saida.xls"), gravada.saida);
        const xls::FolhaLida folha = xls::lerPrimeiraFolha(arquivo, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(folha.linhas, 2);
        QCOMPARE(folha.texto(1, 0), QString("Ana"));
        QCOMPARE(folha.texto(1, 1), QString("5,5"));
    }

    // ... but not to a terminal, where its bytes would only garble the screen.
    void planilha_nao_vai_ao_terminal()
    {
        // O_NONBLOCK makes the read below return -1 at once when nothing was written, instead of
        // blocking.
        const int mestre = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(mestre >= 0 && grantpt(mestre) == 0 && unlockpt(mestre) == 0);
        // The terminal's path is given as the standard output destination, so the program sees a
        // terminal there.
        const Execucao e = executar({"converter", "-", "--saida", "EXCEL", "-o", "-"}, {},
                                    QString::fromLocal8Bit(ptsname(mestre)), "nome\nAna\n");
        char lido[64];
        const ssize_t n = read(mestre, lido, sizeof lido);
        close(mestre);
        QCOMPARE(e.status, 2);
        QVERIFY2(e.erro.contains("não é escrita num terminal"), e.erro.constData());
        QCOMPARE(n, ssize_t(-1)); // nothing reached the terminal
    }

    // --codificacao-saida and --fim-de-linha, to standard output and to a file alike, read
    // back byte for byte; whatever the input's encoding.
    void codificacao_e_fim_de_linha_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QByteArray>("esperado");
        // The same content in UTF-8 and in Windows-1252, so each output option can be tried from
        // either input encoding.
        const QByteArray utf8 = "nome;valor\nJoão;€ 5\n";
        const QByteArray cp1252 = "nome;valor\nJo\xE3o;\x80 5\n";
        // With no options, TEXT output is Windows-1252 with CR LF, even though the input is UTF-8.
        QTest::newRow("padrao: Windows-1252 e CR LF") << QStringList{} << utf8 << QByteArray("Jo\xE3o,\x80 5\r\n");
        QTest::newRow("Windows-1252 de uma entrada em Windows-1252")
            << QStringList{"--codificacao-saida", "windows-1252"} << cp1252 << QByteArray("Jo\xE3o,\x80 5\r\n");
        QTest::newRow("UTF-8 e LF, sem marca")
            << QStringList{"--codificacao-saida", "UTF-8", "--fim-de-linha", "lf"} << cp1252
            << QByteArray("João,€ 5\n");
        QTest::newRow("ISO-8859-1") << QStringList{"--codificacao-saida=ISO-8859-1"} << QByteArray("a\nJoão\n")
                                    << QByteArray("Jo\xE3o\r\n");
        QTest::newRow("ISO-8859-1 sem o euro: UTF-8 com marca")
            << QStringList{"--codificacao-saida", "ISO-8859-1", "--fim-de-linha=lf"} << utf8
            << QByteArray("\xEF\xBB\xBFJoão,€ 5\n");
        QTest::newRow("SQL com LF")
            << QStringList{"--saida", "SQL", "--tabela", "t", "--fim-de-linha", "lf", "--codificacao-saida", "utf8"}
            << QByteArray("a\nx\ny\n")
            << QByteArray("INSERT INTO t (a) VALUES (x);\nINSERT INTO t (a) VALUES (y);\n");
    }
    void codificacao_e_fim_de_linha()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QByteArray, entrada);
        QFETCH(QByteArray, esperado);
        // TEXT is the default output when a row does not choose SQL.
        if (!opcoes.contains("--saida"))
            opcoes << "--saida" << "TEXT";
        QTemporaryDir pasta;
        const QString arquivo = gravarArquivo(pasta.filePath("entrada.csv"), entrada);
        // Each row runs three ways: to standard output, to a file with -o, and through a layout
        // file. All three must give the expected bytes.
        const Execucao padrao = executar(QStringList{"converter", arquivo} + opcoes);
        QCOMPARE(padrao.status, 0);
        QCOMPARE(padrao.saida, esperado);
        const QString destino = pasta.filePath("saida.txt");
        const Execucao comArquivo = executar(QStringList{"converter", arquivo, "-o", destino} + opcoes);
        QCOMPARE(comArquivo.status, 0);
        QCOMPARE(lerArquivo(destino), esperado);
        // The same straight from the file with a layout.
        const QString layout = pasta.filePath("layout.txt");
        // The layout command's standard output goes straight into the layout file used next.
        QCOMPARE(executar({"layout", arquivo}, {}, layout).status, 0);
        const Execucao direta = executar(QStringList{"converter", arquivo, "--layout", layout} + opcoes);
        QCOMPARE(direta.saida, esperado);
        // An unknown output encoding is a usage error (status 2), even after valid options.
        QCOMPARE(executar(QStringList{"converter", arquivo} + opcoes + QStringList{"--codificacao-saida", "EBCDIC"}).status, 2);
    }

    // A large output goes to standard output as it is made, and the same bytes as to a file.
    void saida_padrao_grande_igual_ao_arquivo()
    {
        QTemporaryDir pasta;
        // About 12 MiB of input, enough for the output to go out before the run ends.
        const QString entrada = textoGrande(pasta.filePath("grande.csv"), 12);
        const QString destino = pasta.filePath("saida.txt");
        const Execucao porArquivo = executar({"converter", entrada, "--saida", "TEXT", "-o", destino});
        QCOMPARE(porArquivo.status, 0);
        const Execucao pelaSaida = executar({"converter", entrada, "--saida", "TEXT"}, {}, pasta.filePath("padrao.txt"));
        QCOMPARE(pelaSaida.status, 0);
        QCOMPARE(pelaSaida.erro, QByteArray());
        QVERIFY(lerArquivo(destino) == lerArquivo(pasta.filePath("padrao.txt")));
        // A character out of the code page after the first megabyte, which already went:
        // the command fails and says what to do; a file is written whole as UTF-8.
        gravarArquivo(entrada, lerArquivo(entrada) + "1,Ω,fim\n");
        const Execucao fora = executar({"converter", entrada, "--saida", "TEXT"}, {}, pasta.filePath("padrao.txt"));
        QCOMPARE(fora.status, 1);
        QVERIFY2(fora.erro.contains("use --codificacao-saida UTF-8 ou -o ARQUIVO"), fora.erro.constData());
        QCOMPARE(executar({"converter", entrada, "--saida", "TEXT", "-o", destino}).status, 0);
        // Written to a file, the output restarts as UTF-8 with a byte order mark instead of
        // failing.
        QVERIFY(lerArquivo(destino).startsWith("\xEF\xBB\xBF"));
    }

    // Standard input is never copied under a name: a pipe into head, which ends the
    // program early, leaves nothing in the temporary folder.
    void cano_para_head_nao_deixa_nada()
    {
        QTemporaryDir pasta, temporaria;
        // About 30 MiB, so the program is still writing when head closes the pipe.
        const QString entrada = textoGrande(pasta.filePath("grande.csv"), 30);
        for (const QString &comando : {QStringLiteral("grade -"), QStringLiteral("converter - --saida TEXT")}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", temporaria.path());
            p.setProcessEnvironment(env);
            // The program path and the input path go in as $0 and $1, so they are not spliced into
            // the script's text. pipefail is set, but only the line count and the temporary folder
            // are checked.
            p.start("/bin/bash", {"-c", QStringLiteral("set -o pipefail; cat \"$1\" | \"$0\" %1 | head -n 2").arg(comando),
                                  PLANDORA_LOTE, entrada});
            QVERIFY(p.waitForFinished(60000));
            // Two line breaks show that head got its lines; an empty folder afterwards shows the
            // early end left no files.
            QCOMPARE(p.readAllStandardOutput().count('\n'), 2);
            QCOMPARE(arquivosEm(temporaria.path()), QStringList());
        }
    }

    // Ctrl-C (and SIGTERM) during a long command: it ends by the signal, and neither the
    // temporary folder nor the target's folder keeps a file of it.
    void sinal_no_meio_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("sinal");
        QTest::newRow("grade da entrada padrao, SIGINT") << QStringList{"grade", "-"} << SIGINT;
        QTest::newRow("converter para .xlsx, SIGINT")
            << QStringList{"converter", "-", "--saida", "EXCEL", "-o", "SAIDA/saida.xlsx", "--dividir-planilhas"}
            << SIGINT;
        QTest::newRow("converter para .xls, SIGTERM")
            << QStringList{"converter", "-", "--saida", "EXCEL", "-o", "SAIDA/saida.xls", "--dividir-planilhas"}
            << SIGTERM;
        QTest::newRow("converter para texto, SIGTERM")
            << QStringList{"converter", "-", "--saida", "TEXT", "-o", "SAIDA/saida.txt"} << SIGTERM;
    }
    void sinal_no_meio()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, sinal);
        QTemporaryDir temporaria, saida;
        // "SAIDA" in a row stands for the fresh temporary output folder, so leftovers there can be
        // checked.
        argumentos.replaceInStrings("SAIDA", saida.path());
        // The input is removed from the temporary folder after it is read, so any file there
        // afterwards is the program's.
        const QString entrada = textoGrande(temporaria.filePath("grande.csv"), 40);
        const QByteArray bytes = lerArquivo(entrada);
        QFile::remove(entrada);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temporaria.path());
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(PLANDORA_LOTE), argumentos);
        QVERIFY(p.waitForStarted());
        if (argumentos.first() == "grade") {
            // Stopped while it copies standard input, which is still open.
            p.write(bytes.left(bytes.size() / 2));
            QTest::qWait(300);
        } else if (argumentos.contains("TEXT")) {
            // Stopped once the output is under way: the process has written more than the
            // copy of its input (a fixed wait lets a fast run end first).
            p.write(bytes);
            p.closeWriteChannel();
            const auto escritos = [&] {
                // Linux's /proc/<pid>/io reports the bytes written as "wchar: N". The seven
                // characters of "wchar: " are skipped, and the number is read up to the line
                // break; if the line is missing, the count is 0.
                QFile io(QStringLiteral("/proc/%1/io").arg(p.processId()));
                const QByteArray linhas = io.open(QIODevice::ReadOnly) ? io.readAll() : QByteArray();
                const qsizetype i = linhas.indexOf("wchar: ");
                return i < 0 ? 0 : linhas.mid(i + 7, linhas.indexOf('\n', i) - i - 7).toLongLong();
            };
            // The process must have written more than its input plus 1 MiB, so the signal lands
            // while the output is being written.
            QVERIFY(QTest::qWaitFor([&] { return escritos() > bytes.size() + (1 << 20); }, 60000));
        } else {
            // Stopped while the workbook's hidden file lies beside its target.
            p.write(bytes);
            p.closeWriteChannel();
            // The wait ends once any file appears in the target folder, which means the workbook
            // is being written there.
            QVERIFY(QTest::qWaitFor([&] { return !arquivosEm(saida.path()).isEmpty(); }, 60000));
        }
        // The process must still be running, or the signal would not test an interrupted run.
        QCOMPARE(p.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(p.processId()), sinal), 0);
        QVERIFY(p.waitForFinished(60000));
        // QProcess reports a process ended by a signal as CrashExit, which shows the signal and
        // not a normal exit ended it.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // Neither folder may keep any file after the interruption.
        QCOMPARE(arquivosEm(temporaria.path()), QStringList());
        QCOMPARE(arquivosEm(saida.path()), QStringList());
    }
};

// QTEST_GUILESS_MAIN provides the QCoreApplication that the QProcess runs here rely on.
QTEST_GUILESS_MAIN(TesteLinhaDeComando)
#include "teste_linha_de_comando.moc"
