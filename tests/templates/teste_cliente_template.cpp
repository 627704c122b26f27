// The template table client against a real server: open, refresh, insert, edit, apply;
// layout texts through the server and back into the mapping table; the errors a user sees.
#include "templates/cliente_template.h"
#include "layout/config_dados_saida.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"

#include "../servidor_real.h"

#include <QTcpServer>
#include <QTest>

// Tests ClienteTabelaTemplate against one ServidorReal that is created in initTestCase and deleted
// in cleanupTestCase. All the tests share it, so each counts rows relative to what it found on
// opening. The helper registro builds a new record with no ID. The helper salvar takes it through
// open, locate-and-edit or insert, write, post and apply, and returns the row's ID. The tests
// cover two clients seeing each other's writes, and mapping-table text making a round trip through
// the server. They also cover a refused write being dropped from the client, and the messages a
// user gets when the connection fails or times out.
class TesteClienteTemplate : public QObject {
    Q_OBJECT
    ServidorReal *servidor_ = nullptr;

    // A new client with its own connection each call; the second argument is the timeout in
    // seconds, as servidor_que_nao_responde shows with 1.
    ClienteTabelaTemplate cliente() { return ClienteTabelaTemplate(ConexaoDados(servidor_->urlDados, 30)); }

    // Output format SQL, separator 2 and insert-fields true end up in the stored row, as the first
    // test reads back ("SQL", "2", "S").
    static TTemplateVO registro(const QString &nome)
    {
        TTemplateVO r;
        PreencherTemplate(r, {QStringLiteral("SQL"), QStringLiteral("clientes"), 2, 1, true}, TabelaMapeamento());
        r.Nome = nome;
        r.FormatoEntrada = QStringLiteral("TEXT");
        return r;
    }

    // An ID above zero edits the row found by that ID; otherwise a row is inserted. After
    // aplicarAtualizacoes the current row carries the ID the server assigned, which the tests
    // expect to be positive and growing.
    static qint64 salvar(ClienteTabelaTemplate &t, const TTemplateVO &r)
    {
        t.abrir();
        if (r.Id > 0) {
            t.localizar(r.Id);
            t.editar();
        } else {
            t.inserir();
        }
        GravarTemplateNaLinha(t, r, r.Nome, r.Md5Nome);
        t.postar();
        t.aplicarAtualizacoes();
        return t.campo(QStringLiteral("ID")).toLongLong();
    }

private slots:
    void initTestCase() { servidor_ = new ServidorReal; }
    void cleanupTestCase() { delete servidor_; }

    void inserir_atualizar_alterar_no_lugar()
    {
        ClienteTabelaTemplate t = cliente();
        t.abrir();
        // Other tests write to the same server, so only the difference from this count is checked.
        const int antes = t.linhas();
        const qint64 a = salvar(t, registro(QStringLiteral("Vendas")));
        const qint64 b = salvar(t, registro(QStringLiteral("Vendas 2")));
        QVERIFY(a > 0 && b > a);

        // Another client sees both; refreshing keeps it on the template it stood on.
        ClienteTabelaTemplate outro = cliente();
        outro.abrir();
        QCOMPARE(outro.linhas(), antes + 2);
        // outro stands on a when refreshed; a new row arrives at 346, and 349 checks that the
        // refresh kept it on a.
        QVERIFY(outro.localizar(a));
        salvar(t, registro(QStringLiteral("Compras")));
        outro.atualizar();
        QCOMPARE(outro.linhas(), antes + 3);
        QCOMPARE(outro.campo(QStringLiteral("id")).toLongLong(), a);
        const TTemplateVO lido = LerTemplateDaLinha(outro);
        QCOMPARE(lido.Nome, QStringLiteral("Vendas"));
        QCOMPARE(lido.IdUsuario, 1);
        QCOMPARE(lido.Md5IdUsuario, QStringLiteral("c4ca4238a0b923820dcc509a6f75849b"));
        // The number 2 given to PreencherTemplate is stored as the text "2", and true as "S".
        QCOMPARE(lido.Separador, QStringLiteral("2"));
        QCOMPARE(lido.InserirCampos, QStringLiteral("S"));

        // An update writes the row of its own ID, even when the list stood elsewhere.
        TTemplateVO alterado = lido;
        alterado.FormatoSaida = QStringLiteral("TEXT");
        // Moving away from a shows that salvar's localizar picks the row by ID: only a changes to
        // TEXT, and b keeps SQL.
        outro.irPara(0);
        salvar(outro, alterado);
        t.atualizar();
        QCOMPARE(t.linhas(), antes + 3);
        QVERIFY(t.localizar(a));
        QCOMPARE(t.campoTexto(QStringLiteral("FORMATO_SAIDA")), QStringLiteral("TEXT"));
        QVERIFY(t.localizar(b));
        QCOMPARE(t.campoTexto(QStringLiteral("FORMATO_SAIDA")), QStringLiteral("SQL"));
    }

    void texto_da_tabela_pelo_servidor_data()
    {
        QTest::addColumn<QString>("celula");
        QTest::addColumn<QString>("lida");
        // Only a lone CR is changed by the round trip, into a tab; LF, CR LF, NUL, tab and commas
        // come back as written.
        QTest::newRow("CR sem LF vira tabulacao") << "a\rb"
                                                  << "a\tb";
        QTest::newRow("LF sem CR fica") << "a\nb"
                                        << "a\nb";
        QTest::newRow("tabulacao fica") << "a\tb"
                                        << "a\tb";
        QTest::newRow("virgulas na mascara") << "[#,##0.00]/100"
                                             << "[#,##0.00]/100";
        QTest::newRow("CR LF e NUL") << QString("a\r\n") + QChar(0) + "b" << QString("a\r\n") + QChar(0) + "b";
        QTest::newRow("acentos") << "Formatação ÇÃO €"
                                 << "Formatação ÇÃO €";
        // 7 characters repeated 1,500,000 times gives 10.5 million characters mixing comma, tab,
        // semicolon and accents.
        const QString grande = QString("ação,\t;").repeated(1500000);
        QTest::newRow("10 MB") << grande << grande;
    }
    void texto_da_tabela_pelo_servidor()
    {
        QFETCH(QString, celula);
        QFETCH(QString, lida);
        TabelaMapeamento tabela;
        tabela.setRowCount(2);
        tabela.setCelula(0, 0, QStringLiteral("Nome Campo Original"));
        // Column 2 is "Entrada" and row 1 the first field row; the header cell at 394 keeps the
        // table from being empty.
        tabela.setCelula(2, 1, celula);
        // The data tag makes each row a distinct template name on the shared server.
        TTemplateVO r = registro(QStringLiteral("texto ") + QString::fromUtf8(QTest::currentDataTag()));
        r.Configuracoes = EscreverTextoGrade(tabela);
        ClienteTabelaTemplate t = cliente();
        const qint64 id = salvar(t, r);
        ClienteTabelaTemplate outro = cliente();
        outro.abrir();
        QVERIFY(outro.localizar(id));
        const TTemplateVO lido = LerTemplateDaLinha(outro);
        // The whole stored text must come back unchanged; the CR-to-tab change only happens when
        // the grid is parsed at 406.
        QVERIFY(lido.Configuracoes == r.Configuracoes);
        TabelaMapeamento volta;
        LerTextoGrade(lido.Configuracoes, volta);
        QVERIFY(volta.celula(2, 1) == lida);
    }

    void recusa_do_servidor_desfaz_o_pendente()
    {
        ClienteTabelaTemplate t = cliente();
        t.abrir();
        const int antes = t.linhas();
        // A 201-character name, which the server refuses with a message naming the NOME column.
        TTemplateVO r = registro(QString(201, QLatin1Char('n')));
        try {
            salvar(t, r);
            QFAIL("nome longo gravado");
        } catch (const ErroDados &e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("NOME")), qPrintable(e.mensagem()));
        }
        // The refused insert is gone from the client: the row count is back and nothing is
        // pending.
        QCOMPARE(t.linhas(), antes);
        QVERIFY(!t.alteracoesPendentes());
        // A second try sends one insert, not two.
        r.Nome = QStringLiteral("curto");
        salvar(t, r);
        ClienteTabelaTemplate outro = cliente();
        outro.abrir();
        // Another client sees exactly one new row, so the refused insert was not sent again with
        // the second.
        QCOMPARE(outro.linhas(), antes + 1);
    }

    void falhas_de_conexao_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("servidor fora do ar") << "http://127.0.0.1:1"
                                             << ""
                                             << "Não foi possível conectar ao servidor de dados";
        // An empty URL means the real server; the wrong password is set for the whole process just
        // for this row.
        QTest::newRow("senha errada") << ""
                                      << "outra senha"
                                      << "Faça login: e-mail ou senha incorretos";
        QTest::newRow("endereco invalido") << "ftp://x"
                                           << ""
                                           << "Endereço do servidor de dados inválido";
    }
    void falhas_de_conexao()
    {
        QFETCH(QString, url);
        QFETCH(QString, senha);
        QFETCH(QString, esperado);
        // entrar changes the account of every client in the process, so 461 restores it before any
        // check can end the test early and leave later tests signed in wrongly.
        if (!senha.isEmpty())
            ServidorReal::entrar(ServidorReal::kEmail, senha);
        ClienteTabelaTemplate t(ConexaoDados(url.isEmpty() ? servidor_->urlDados : url, 5));
        QString texto;
        try {
            t.abrir();
        } catch (const ErroDados &e) {
            texto = e.mensagem();
        }
        ServidorReal::entrar(ServidorReal::kEmail, ServidorReal::kSenha);
        QVERIFY2(texto.startsWith(esperado), qPrintable(texto));
        // A failed open leaves the client inactive.
        QVERIFY(!t.ativa());
    }

    void servidor_que_nao_responde()
    {
        // The socket listens but the test never reads or answers, so the client's 1-second timeout
        // is what ends the open.
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost, 0));
        ClienteTabelaTemplate t(ConexaoDados(QStringLiteral("http://127.0.0.1:%1").arg(mudo.serverPort()), 1));
        try {
            t.abrir();
            QFAIL("abriu sem resposta");
        } catch (const ErroDados &e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("não respondeu em 1 segundo")), qPrintable(e.mensagem()));
        }
    }
};

QTEST_GUILESS_MAIN(TesteClienteTemplate)
#include "teste_cliente_template.moc"
