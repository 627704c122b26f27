// plandora-lote template and converter --template against a real data server.
#include "execucao_lote.h"

#include <QDate>
#include "../apoio.h"
#include "../servidor_real.h"

#include <QTemporaryDir>

// servidor_ is created in initTestCase and deleted in cleanupTestCase. entrada and layout are file
// paths set once and used by every slot.
class TesteTemplateLote : public QObject {
    Q_OBJECT
    ServidorReal *servidor_ = nullptr;
    QTemporaryDir pasta;
    QString entrada, layout;

    Execucao lote(const QStringList &argumentos)
    {
        // Every run is pointed at the test server's data URL and given its account variables.
        return executar(argumentos, QStringList{"PLANDORA_DADOS_URL=" + servidor_->urlDados} + ServidorReal::ambienteConta());
    }

    QByteArray salvar(const QStringList &argumentos)
    {
        const Execucao e = lote(QStringList{"template", "salvar"} + argumentos);
        // QCOMPARE returns from the enclosing function on failure, which a function returning
        // QByteArray cannot do. The lambda takes that return, so the failure is recorded but
        // salvar still returns.
        [&] { QCOMPARE(e.status, 0); }();
        // The printed ID is trimmed of its line ending so it can be passed back as an argument.
        return e.saida.trimmed();
    }

private slots:
    void initTestCase()
    {
        servidor_ = new ServidorReal;
        // The CSV holds a quoted value with a comma and a non-ASCII name, so a saved template has
        // to keep both intact.
        entrada = gravarArquivo(pasta.filePath("clientes.csv"), "id,nome,valor\n1,Ana,\"1,5\"\n2,José,30\n");
        const Execucao e = executar({"layout", entrada});
        QCOMPARE(e.status, 0);
        // A mask and a new field, so that the stored mapping is not the one built from the input.
        QByteArray texto = e.saida;
        // The replacements match whole layout lines exactly. If layout printed them differently,
        // the stored mapping would equal the one built from the input.
        texto.replace("1,2,nome\r\n", "1,2,NOME\r\n3,2,>\r\n").replace("5,4\r\n", "5,5\r\n");
        // The appended lines add a field whose value BR is looked for in the output later in the
        // file.
        layout = gravarArquivo(pasta.filePath("layout.txt"), texto + "0,4,[NOVO]\r\n1,4,pais\r\n2,4,BR\r\n");
    }
    void cleanupTestCase() { delete servidor_; }

    void converter_com_template_e_com_layout_iguais_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("SQL com tabela") << QStringList{"--saida", "SQL", "--tabela", "clientes", "--delimitador", "'"};
        QTest::newRow("TEXT com campos") << QStringList{"--saida",       "TEXT", "--separador",     ";",
                                                        "--delimitador", "\"",   "--incluir-campos"};
        QTest::newRow("TEXT padrao") << QStringList{"--saida", "TEXT"};
    }
    void converter_com_template_e_com_layout_iguais()
    {
        QFETCH(QStringList, opcoes);
        // Each data row saves under its own name, since names cannot repeat regardless of case.
        const QString nome = QString("lote ") + QTest::currentDataTag();
        const QByteArray id = salvar(QStringList{nome, entrada, "--layout", layout} + opcoes);
        QVERIFY(!id.isEmpty());
        const Execucao porLayout = lote(QStringList{"converter", entrada, "--layout", layout} + opcoes);
        QCOMPARE(porLayout.status, 0);
        // The template is looked up both by ID and by name. Each lookup must give empty stderr and
        // output identical to the explicit --layout run.
        for (const QString &chave : {QString(id), nome}) {
            const Execucao porTemplate = lote({"converter", entrada, "--template", chave});
            QCOMPARE(porTemplate.erro, QByteArray());
            QCOMPARE(porTemplate.saida, porLayout.saida);
        }
        // BR comes only from the appended field, so this shows the edited layout, not one built
        // from the input, was applied.
        QVERIFY(porLayout.saida.contains("BR"));
    }

    void opcoes_da_linha_de_comando_valem_sobre_o_template()
    {
        // The template stores SQL output and table "velha". The run below overrides both, and the
        // expected output comes from the same options without any template.
        const QByteArray id = salvar({"sobrepor", entrada, "--saida", "SQL", "--tabela", "velha"});
        const Execucao e =
            lote({"converter", entrada, "--template", id, "--tabela", "nova", "--saida", "TEXT", "--separador", "|"});
        const Execucao esperado =
            lote({"converter", entrada, "--saida", "TEXT", "--separador", "|", "--tabela", "nova"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida, esperado.saida);
    }

    void listar_e_mostrar()
    {
        // The name holds a tab. The tab-separated list shows it with a space, while mostrar keeps
        // the tab.
        const QByteArray id = salvar({"Vendas\tdo mês", entrada, "--saida", "EXCEL", "--separador", "|"});
        const Execucao lista = lote({"template", "listar"});
        QCOMPARE(lista.status, 0);
        // The list uses tabs between fields and LF line endings, unlike the layout's CR LF.
        QVERIFY2(lista.saida.startsWith("ID\tNome\tDono\tAlterado em\n"), lista.saida.constData());
        const QByteArray hoje = QDate::currentDate().toString("yyyy-MM-dd").toUtf8();
        // The owner is the account's e-mail. The date is followed by a space, so only the day is
        // compared.
        QVERIFY2(lista.saida.contains("\n" + id + "\tVendas do mês\tteste@plandora.test\t" + hoje + " "),
                 lista.saida.constData());

        const Execucao m = lote({"template", "mostrar", id});
        QCOMPARE(m.status, 0);
        QVERIFY(m.saida.contains("Nome: Vendas\tdo mês\n"));
        QVERIFY(m.saida.contains("Separador: 2 (|)\n"));
        // No layout was saved with this template, so its settings are the ones layout builds from
        // entrada.
        QVERIFY(m.saida.endsWith("Configurações:\n" + executar({"layout", entrada}).saida));
    }

    void erros_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        // An empty url means the test server.
        QTest::newRow("template inexistente") << QStringList{"converter", "x.csv", "--template", "nao existe"} << ""
                                              << 1 << "Não há template com o ID ou o nome \"nao existe\".";
        // Port 1 on localhost refuses the connection, and that failure gives status 3.
        QTest::newRow("servidor fora do ar") << QStringList{"template", "listar"} << "http://127.0.0.1:1" << 3
                                             << "Não foi possível conectar ao servidor de dados";
        QTest::newRow("template e layout") << QStringList{"converter", "x.csv", "--template", "1", "--layout", "l"}
                                           << "" << 2 << "use --template ou --layout";
    }
    void erros()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        const Execucao e = executar(argumentos, QStringList{"PLANDORA_DADOS_URL=" + (url.isEmpty() ? servidor_->urlDados : url)} + ServidorReal::ambienteConta());
        QCOMPARE(e.status, status);
        // Messages are checked as a prefix after the program name.
        QVERIFY2(QString::fromUtf8(e.erro).startsWith("plandora-lote: " + mensagem), e.erro.constData());
    }

    void renomear_e_excluir_so_o_dono()
    {
        const QByteArray id = salvar({"da equipe", entrada, "--saida", "TEXT"});
        servidor_->criarConta(QStringLiteral("bia@plandora.test"), QStringLiteral("senha da bia"));
        const QStringList bia{"PLANDORA_DADOS_URL=" + servidor_->urlDados, "PLANDORA_EMAIL=bia@plandora.test",
                              "PLANDORA_SENHA=senha da bia"};
        // Another account is refused both renaming by ID and deleting by name, with status 1.
        for (const QStringList &pedido : {QStringList{"template", "renomear", id, "meu"},
                                          QStringList{"template", "excluir", "da equipe"}}) {
            const Execucao e = executar(pedido, bia);
            QCOMPARE(e.status, 1);
            QVERIFY2(e.erro.contains("só o dono pode"), e.erro.constData());
        }
        // The owner can rename by name. The confirmation goes to stderr even with status 0.
        Execucao e = lote({"template", "renomear", "da equipe", "renomeado"});
        QCOMPARE(e.status, 0);
        QVERIFY2(e.erro.contains("agora se chama \"renomeado\""), e.erro.constData());
        QCOMPARE(lote({"template", "mostrar", "renomeado"}).status, 0);
        e = lote({"template", "excluir", id});
        QCOMPARE(e.status, 0);
        // After deletion the ID no longer resolves, so mostrar fails with status 1.
        QCOMPARE(lote({"template", "mostrar", id}).status, 1);
    }

    void nome_repetido_e_recusado_sem_olhar_maiusculas()
    {
        salvar({"duplo", entrada, "--saida", "TEXT"});
        // DUPLO clashes with duplo, and the message quotes the stored name.
        const Execucao e = lote({"template", "salvar", "DUPLO", entrada, "--saida", "TEXT"});
        QCOMPARE(e.status, 1);
        QVERIFY2(e.erro.startsWith("plandora-lote: Já existe um template chamado \"duplo\""), e.erro.constData());
    }
};

QTEST_GUILESS_MAIN(TesteTemplateLote)
#include "teste_template_lote.moc"
