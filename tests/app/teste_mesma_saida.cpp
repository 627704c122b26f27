// One file and one stored template give the same bytes from every front: the window
// ("Abrir Template", "Processar Arquivo", "Salvar Arquivo"), plandora-lote converter
// --template and the server (an upload, then its result downloaded). The server runs
// under the C locale and the clients under Portuguese (Brazil): the sender's locale wins.
// An input whose first line is already a record is a choice of the window's own run
// ("Entrada Sem Cabeçalho") and of converter (--sem-cabecalho): a template does not store
// it and an upload cannot ask for it, so the window's template run and the server always
// take the first line as the names; those two fronts are compared on files with names.
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "dialogo_template_teste.h"
#include "entrada/formato_entrada.h"
#include "janela_de_teste.h"
#include "servicos/biblioteca.h"
#include "templates/cliente_template.h"
#include "templates/conexao_eventos.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"
#include "../apoio.h"
#include "../servidor_real.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kEntrada = "id,nome,nascimento,valor,cpf\n"
                            "1,Ana Lúcia,02/11/1975,4510,12345678901\n"
                            "2,\"Rui, o filho\",15/03/1980,-300,98765432100\n"
                            "3,O'Brien,29/02/2000,(12),00000000000\n";

// A row of the mapping: input field (or [NOVO]), output name, sample, mask or constant.
struct Linha {
    QString original, desejado, entrada, formatacao;
};

TabelaMapeamento tabelaDe(const QList<Linha> &linhas)
{
    TabelaMapeamento t;
    t.setRowCount(int(linhas.size()) + 1);
    for (int r = 0; r < linhas.size(); ++r) {
        t.setCelula(0, r + 1, linhas[r].original);
        t.setCelula(1, r + 1, linhas[r].desejado);
        t.setCelula(2, r + 1, linhas[r].entrada);
        t.setCelula(3, r + 1, linhas[r].formatacao);
    }
    return t;
}

// Every kind of mask, a constant and a field left out.
const QList<Linha> kCompleta{{"[NOVO]", "pais", "", "Brasil"},
                             {"id", "codigo", "1", ""},
                             {"nome", "NOME", "Ana Lúcia", ">"},
                             {"nascimento", "data", "02/11/1975", "dd 'de' mmmm 'de' yyyy"},
                             {"valor", "valor", "4510", "[#,##0.00]/100"},
                             {"cpf", "cpf", "12345678901", "000.000.000-00"}};

// The same file without its line of names: the mapping names are the first record's values.
const QByteArray kEntradaSemCabecalho = kEntrada.mid(kEntrada.indexOf('\n') + 1);
const QList<Linha> kSemCabecalho{{"[NOVO]", "pais", "", "Brasil"},
                                 {"1", "codigo", "1", ""},
                                 {"Ana Lúcia", "NOME", "Ana Lúcia", ">"},
                                 {"02/11/1975", "data", "02/11/1975", "dd 'de' mmmm 'de' yyyy"},
                                 {"4510", "valor", "4510", "[#,##0.00]/100"},
                                 {"12345678901", "cpf", "12345678901", "000.000.000-00"}};

} // namespace

class TesteMesmaSaida : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    ServidorReal *servidor_ = nullptr;
    DialogosRoteirizados dialogos;
    QString entrada, entradaSemCabecalho;

    int guardar(const QString &nome, const QString &saida, const QString &tabela, const QString &raiz,
                const QString &separador, const QString &delimitador, const QString &campos, const QList<Linha> &linhas)
    {
        TTemplateVO r{0,     1,      {},   nome,      {},          "TEXT",
                      saida, tabela, raiz, separador, delimitador, EscreverTextoGrade(tabelaDe(linhas)),
                      campos};
        ClienteTabelaTemplate t;
        t.inserir();
        GravarTemplateNaLinha(t, r, r.Nome, GerarMD5(r.Nome));
        t.aplicarAtualizacoes();
        return t.campoInteiro(QStringLiteral("ID"));
    }

    // plandora-lote converter --template into destino, under Portuguese (Brazil).
    void converter(int id, const QString &destino, const QString &arquivo, const QStringList &opcoes = {})
    {
        QProcess lote;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "pt_BR.UTF-8");
        env.insert("LC_ALL", "pt_BR.UTF-8");
        env.insert("PLANDORA_DADOS_URL", servidor_->urlDados);
        for (const QString &par : ServidorReal::ambienteConta())
            env.insert(par.section('=', 0, 0), par.section('=', 1));
        lote.setProcessEnvironment(env);
        lote.start(QStringLiteral(PLANDORA_LOTE),
                   QStringList{"converter", arquivo, "--template", QString::number(id), "-o", destino} + opcoes);
        QVERIFY(lote.waitForFinished(60000));
        QVERIFY2(lote.exitCode() == 0, lote.readAllStandardError().constData());
    }

    // The upload and its result, as the window's "Enviar Arquivo" and "Baixar Resultado" move them.
    QByteArray peloServidor(int id)
    {
        QFile arquivo(entrada);
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        ConexaoEventos().enviar(QStringLiteral("entrada.csv"), arquivo, QString::number(id));
        return ConexaoEventos().baixar(ServicoEventosRetorno());
    }
    static QString ServicoEventosRetorno() { return QStringLiteral("retorno.csv"); }

    GridDados lerPlanilha(const QString &caminho)
    {
        GridDados grade;
        CarregarGradeEntrada(grade, caminho, FormatoEntrada::Excel);
        return grade;
    }

private slots:
    void initTestCase()
    {
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
        // The server formats by its own locale unless the client says its.
        qputenv("LANG", "C.UTF-8");
        qputenv("LC_ALL", "C.UTF-8");
        servidor_ = new ServidorReal;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        qputenv("PLANDORA_DADOS_URL", servidor_->urlDados.toUtf8());
        qputenv("PLANDORA_EVENTOS_URL", servidor_->urlEventos.toUtf8());
        entrada = gravarArquivo(pasta.filePath("entrada.csv"), kEntrada);
        entradaSemCabecalho = gravarArquivo(pasta.filePath("sem_cabecalho.csv"), kEntradaSemCabecalho);
    }
    void cleanupTestCase() { delete servidor_; }

    void mesmos_bytes_data()
    {
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("campos");
        QTest::newRow("TEXT vírgula sem delimitador") << "TEXT"
                                                      << ""
                                                      << ""
                                                      << "1"
                                                      << "0"
                                                      << "N";
        QTest::newRow("TEXT ponto e vírgula, aspas, nomes") << "TEXT"
                                                            << ""
                                                            << ""
                                                            << "3"
                                                            << "2"
                                                            << "S";
        QTest::newRow("TEXT barra, apóstrofo, nomes") << "TEXT"
                                                      << ""
                                                      << ""
                                                      << "2"
                                                      << "1"
                                                      << "S";
        QTest::newRow("TEXT itens da legenda (o padrão), nomes") << "TEXT"
                                                                 << ""
                                                                 << ""
                                                                 << "0"
                                                                 << "0"
                                                                 << "S";
        QTest::newRow("SQL apóstrofo") << "SQL"
                                       << "clientes"
                                       << ""
                                       << "0"
                                       << "1"
                                       << "N";
        QTest::newRow("SQL nome da raiz, sem delimitador, nomes") << "SQL"
                                                                  << ""
                                                                  << "pessoas"
                                                                  << "3"
                                                                  << "0"
                                                                  << "S";
        QTest::newRow("EXCEL apóstrofo, nomes") << "EXCEL"
                                                << ""
                                                << ""
                                                << "1"
                                                << "1"
                                                << "S";
        QTest::newRow("EXCEL ponto e vírgula, aspas") << "EXCEL"
                                                      << ""
                                                      << ""
                                                      << "3"
                                                      << "2"
                                                      << "N";
    }
    void mesmos_bytes()
    {
        QFETCH(QString, saida);
        QFETCH(QString, tabela);
        QFETCH(QString, raiz);
        QFETCH(QString, separador);
        QFETCH(QString, delimitador);
        QFETCH(QString, campos);
        const QString nome = QString::fromUtf8(QTest::currentDataTag());
        const int id = guardar(nome, saida, tabela, raiz, separador, delimitador, campos, kCompleta);
        const bool excel = saida == "EXCEL";
        const QString salvo = pelaJanela(nome, entrada, saida, false);
        const QString pelaLinha = pasta.filePath(excel ? "linha.xls" : "linha.txt");
        QFile::remove(pelaLinha);
        converter(id, pelaLinha, entrada);
        const QByteArray doServidor = peloServidor(id);
        compararComJanela(excel, salvo, pelaLinha);
        if (excel) {
            const GridDados daJanela = lerPlanilha(salvo);
            QCOMPARE(daJanela.celula(4, campos == "S" ? 2 : 1),
                     QString(delimitador == "1" ? "'02 de novembro de 1975'" : "02 de novembro de 1975"));
            // The server's result is the staging file the window fills its output grid from.
            QCOMPARE(doServidor, lerArquivo(documentos.filePath("abc.csv")));
        } else {
            QVERIFY(lerArquivo(salvo).contains("novembro"));
            QCOMPARE(doServidor, lerArquivo(salvo));
        }
    }

    // The first line is a record: the window's own run with "Entrada Sem Cabeçalho" and
    // converter --template --sem-cabecalho give the same bytes, the first record included.
    void sem_cabecalho_data()
    {
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("campos");
        QTest::newRow("TEXT sem cabeçalho, nomes") << "TEXT" << "S";
        QTest::newRow("SQL sem cabeçalho") << "SQL" << "N";
        QTest::newRow("EXCEL sem cabeçalho, nomes") << "EXCEL" << "S";
    }
    void sem_cabecalho()
    {
        QFETCH(QString, saida);
        QFETCH(QString, campos);
        const QString nome = QString::fromUtf8(QTest::currentDataTag());
        const int id = guardar(nome, saida, "clientes", "", "3", "2", campos, kSemCabecalho);
        const bool excel = saida == "EXCEL";
        const QString salvo = pelaJanela(nome, entradaSemCabecalho, saida, true);
        const QString pelaLinha = pasta.filePath(excel ? "sem_cabecalho.xls" : "sem_cabecalho.txt");
        QFile::remove(pelaLinha);
        converter(id, pelaLinha, entradaSemCabecalho, {"--sem-cabecalho"});
        compararComJanela(excel, salvo, pelaLinha);
        if (excel) {
            const GridDados daJanela = lerPlanilha(salvo);
            QCOMPARE(daJanela.rowCount(), 1 + 1 + 3); // the names, then all three records
            QVERIFY(daJanela.celula(3, 2).contains(QStringLiteral("ANA LÚCIA")));
        } else {
            const QByteArray daJanela = lerArquivo(salvo);
            QVERIFY2(daJanela.contains("\"Brasil\";\"1\";") && daJanela.contains("O'BRIEN"), daJanela.constData());
        }
    }

private:
    // The window with the template nome open on arquivo: its template run, or with semCabecalho
    // its own run ("Processar Arquivo" with "Entrada Sem Cabeçalho"); then "Salvar Arquivo".
    // Returns the saved file.
    QString pelaJanela(const QString &nome, const QString &arquivo, const QString &saida, bool semCabecalho)
    {
        EsvaziarPasta(documentos.path());
        std::unique_ptr<TFPrincipal> janela = AbrirJanelaDeTeste(dialogos);
        dialogos.arquivos.enqueue(arquivo);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        noDialogo([nome](TFTemplate *d) {
            selecionar(d, nome);
            QTest::keyClick(d->TMSFNCGridTemplate, Qt::Key_Return);
        });
        janela->BotaoAbrirTemplateClick();
        if (janela->LabelLayoutAberto->text() != nome)
            return {};
        if (semCabecalho) {
            janela->CheckBoxSemCabecalho->setChecked(true);
            janela->BotaoProcessarArquivoGratisClick();
        } else {
            janela->BotaoProcessarArquivo->trigger();
        }
        AguardarTrabalho(*janela);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        if (!dialogos.erros.isEmpty())
            return {};
        return documentos.filePath(saida == "EXCEL" ? "SaidaExcel.xls"
                                   : saida == "SQL" ? "SaidaTexto.sql"
                                                    : "SaidaTexto.txt");
    }

    // The window's saved file against the command line's: the same bytes, or for a workbook
    // the same cells.
    void compararComJanela(bool excel, const QString &salvo, const QString &pelaLinha)
    {
        QVERIFY2(QFile::exists(salvo), qPrintable(dialogos.erros.join('\n')));
        if (!excel) {
            QCOMPARE(lerArquivo(pelaLinha), lerArquivo(salvo));
            return;
        }
        const GridDados daJanela = lerPlanilha(salvo), daLinha = lerPlanilha(pelaLinha);
        QCOMPARE(daLinha.rowCount(), daJanela.rowCount());
        QCOMPARE(daLinha.columnCount(), daJanela.columnCount());
        for (int r = 1; r < daJanela.rowCount(); ++r)
            for (int c = 1; c < daJanela.columnCount(); ++c)
                QCOMPARE(daLinha.celula(c, r), daJanela.celula(c, r));
    }
};

QTEST_MAIN(TesteMesmaSaida)
#include "teste_mesma_saida.moc"
