// The sign-in dialog and the start-up gate, against PHP's SoapServer as the user service.
#include "../servidor_soap_teste.h"
#include "servicos/biblioteca.h"
#include "app/dialogo_login.h"
#include "app/dialogos_roteirizados.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Holds a non-ASCII letter, so each message the server receives must match MensagemUsuario's text
// character for character.
const QString kSenha = QString::fromUtf8("s3nhá");
const QString kValidacao = QString::fromUtf8("Informe um endereço de e-mail válido e sua Senha.");
const QString kPerguntaCadastro =
    QString::fromUtf8("Seu e-mail não está cadastrado. Deseja Cadastrar o e-mail e senha informados?");
// The wrong-password notice, which points to the server's page for a new password.
QString senhaIncorreta()
{
    // Built at call time because it ends with EnderecoPaginaWeb's address followed by an anchor.
    return QString::fromUtf8("A senha digitada está incorreta.\n\nEsqueceu a senha? Crie uma nova em \"Esqueci "
                             "minha senha\", na página do servidor: ")
           + EnderecoPaginaWeb() + "#esqueci";
}
const QString kPerguntaReenvio = QString::fromUtf8(
    "Seu cadastro ainda não foi ativado. Gostaria que enviássemos novamente o e-mail com o código de ativação?");
const QString kCadastrado = QString::fromUtf8("Usuário cadastrado com sucesso. Aguarde alguns minutos e então acesse "
                                              "seu e-mail e clique no link disponível para ativar seu cadastro.");
const QString kReenviado = QString::fromUtf8(
    "E-mail reenviado. Aguarde alguns minutos e então acesse seu e-mail e clique no link disponível para ativar seu "
    "cadastro. Verifique a pasta SPAM caso não encontre o e-mail na caixa de entrada.");
} // namespace

// Drives the dialog against a SOAP test server started once for the class. Each test gets a fresh
// dialog, cleared scripted dialogs and an empty emailLogin.
class TesteLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorSoapPhp> php;
    // Records every question, warning and error raised, and answers questions from its respostas
    // queue, so tests compare recorded lists instead of real message boxes.
    DialogosRoteirizados dialogos;
    // Handed to TFLogin by reference; the tests expect it to hold the typed e-mail only after a
    // successful sign-in.
    QString emailLogin;
    std::unique_ptr<TFLogin> login;

    // Sets the texts directly, without key events.
    void digitar(const QString &email, const QString &senha)
    {
        login->EditEmail->setText(email);
        login->EditSenha->setText(senha);
    }

private slots:
    void initTestCase()
    {
        php = std::make_unique<ServidorSoapPhp>();
        QVERIFY(php->pronto());
        // Later tests reach this server through PLANDORA_USUARIO_URL unless they override it.
        qputenv("PLANDORA_USUARIO_URL", php->endpoint().toUtf8());
    }
    void cleanupTestCase() { php.reset(); }
    void init()
    {
        // Drops the lists and queued answers left by the previous test.
        dialogos = DialogosRoteirizados();
        emailLogin.clear();
        login = std::make_unique<TFLogin>(dialogos, emailLogin);
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login.get()));
    }
    void cleanup() { login.reset(); }

    void janela()
    {
        QCOMPARE(login->windowTitle(), QString("Vexo Plandora - Login"));
        QCOMPARE(login->size(), QSize(427, 196));
        QCOMPARE(login->EditSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(QApplication::focusWidget(), login->EditEmail);
        // Tab goes from the e-mail field to the password, Cancelar and Confirmar, and then wraps
        // back to the e-mail field; each press goes to whatever holds focus.
        for (QWidget *proximo : std::initializer_list<QWidget *>{login->EditSenha, login->BotaoCancelar,
                                                                 login->BotaoConfirmar, login->EditEmail}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), proximo);
        }
        for (QWidget *controle : std::initializer_list<QWidget *>{login->EditEmail, login->EditSenha,
                                                                  login->BotaoCancelar, login->BotaoConfirmar}) {
            // Every control must expose a non-empty accessible name and description.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(controle);
            QVERIFY(!a->text(QAccessible::Name).isEmpty() && !a->text(QAccessible::Description).isEmpty());
        }
        // Escape does nothing by itself; Enter, from either field, presses "Confirmar".
        QVERIFY(login->BotaoConfirmar->isDefault());
        // Escape must neither close the dialog, send a request nor warn.
        QTest::keyClick(login->EditSenha, Qt::Key_Escape);
        QVERIFY(login->isVisible());
        QCOMPARE(php->recebidos().size(), 0);
        QVERIFY(dialogos.avisos.isEmpty());
        // '*' answers every message with SENHA, so each confirm gives one request and one
        // wrong-password warning.
        php->definirRespostas({{"*", "SENHA"}});
        digitar("a@bc.d", "x");
        QTest::keyClick(login->EditSenha, Qt::Key_Return);
        QTest::keyClick(login->EditEmail, Qt::Key_Enter);
        // Two requests prove that Return in the password field and keypad Enter in the e-mail
        // field each pressed Confirmar.
        QCOMPARE(php->recebidos().size(), 2);
        QCOMPARE(dialogos.avisos, QStringList(2, senhaIncorreta()));
        QVERIFY(login->isVisible());
    }

    void validacao_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::newRow("senha vazia") << "ana@empresa.com"
                                     << "";
        QTest::newRow("sem arroba") << "ana.empresa.com"
                                    << "x";
        // Rejected though it has an @ and a dot, so the local check needs more than just those
        // characters.
        QTest::newRow("um caractere antes do ponto") << "ana@e.com"
                                                     << "x";
        QTest::newRow("tudo vazio") << ""
                                    << "";
    }
    void validacao()
    {
        QFETCH(QString, email);
        QFETCH(QString, senha);
        // Counting first proves nothing was sent, whatever earlier tests left in the server's log.
        const qsizetype antes = php->recebidos().size();
        digitar(email, senha);
        // Focus starts on the password, so the check that a rejection moves it back to the e-mail
        // field means something.
        login->EditSenha->setFocus();
        QTest::mouseClick(login->BotaoConfirmar, Qt::LeftButton);
        QCOMPARE(dialogos.avisos, QStringList{kValidacao});
        QCOMPARE(QApplication::focusWidget(), login->EditEmail);
        QCOMPARE(php->recebidos().size(), antes);
        QVERIFY(login->isVisible());
    }

    // Each answer to "CONSULTA" and what follows it. respostaConsulta answers the
    // sign-in check, respostaOutras every later message; "FALHA:" makes a SOAP fault.
    void respostas_data()
    {
        QTest::addColumn<QString>("respostaConsulta");
        QTest::addColumn<QString>("respostaOutras");
        QTest::addColumn<QList<Resposta>>("escolhas");
        QTest::addColumn<QStringList>("operacoesDepois"); // messages sent after CONSULTA
        QTest::addColumn<QStringList>("perguntas");
        QTest::addColumn<QStringList>("avisos");
        QTest::addColumn<QStringList>("erros");
        QTest::addColumn<bool>("logado");
        const QList<Resposta> sim{Resposta::Sim}, nao{Resposta::Nao};
        // Later operations are listed by name only; respostas rebuilds each with MensagemUsuario
        // for the typed e-mail and password.
        QTest::newRow("cadastro aceito") << "CADASTRO"
                                         << "qualquer" << sim << QStringList{"CADASTRO"}
                                         << QStringList{kPerguntaCadastro} << QStringList{kCadastrado} << QStringList()
                                         << false;
        QTest::newRow("cadastro de e-mail que já tem conta")
            << "CADASTRO"
            << "CADASTRADO|Este e-mail já está cadastrado." << sim << QStringList{"CADASTRO"}
            << QStringList{kPerguntaCadastro} << QStringList{QString::fromUtf8("Este e-mail já está cadastrado.")}
            << QStringList() << false;
        // Declining sends no CADASTRO and shows nothing, so the empty respostaOutras is never
        // served.
        QTest::newRow("cadastro recusado")
            << "CADASTRO"
            << "" << nao << QStringList() << QStringList{kPerguntaCadastro} << QStringList() << QStringList() << false;
        // A sign-up that failed is not reported as done.
        QTest::newRow("cadastro que falha")
            << "CADASTRO"
            << "FALHA:Sem banco" << sim << QStringList{"CADASTRO"} << QStringList{kPerguntaCadastro} << QStringList()
            << QStringList{"Sem banco"} << false;
        QTest::newRow("senha errada") << "SENHA"
                                      << "" << sim << QStringList() << QStringList()
                                      << QStringList{senhaIncorreta()} << QStringList() << false;
        QTest::newRow("inativo, reenvio aceito")
            << "INATIVO"
            << "" << sim << QStringList{"REENVIA_EMAIL"} << QStringList{kPerguntaReenvio} << QStringList{kReenviado}
            << QStringList() << false;
        QTest::newRow("inativo, reenvio recusado")
            << "INATIVO"
            << "" << nao << QStringList() << QStringList{kPerguntaReenvio} << QStringList() << QStringList() << false;
        QTest::newRow("ok") << "OK"
                            << "" << sim << QStringList() << QStringList() << QStringList() << QStringList() << true;
        // Lowercase ok does not sign in: the raw reply is shown as a warning and only CONSULTA is
        // sent.
        QTest::newRow("ok em minusculas e so uma mensagem")
            << "ok"
            << "" << sim << QStringList() << QStringList() << QStringList{"ok"} << QStringList() << false;
        // Only the first bar splits off the code; the later " | " stays in the warning's text.
        QTest::newRow("codigo e texto") << "E7|Conta | bloqueada"
                                        << "" << sim << QStringList() << QStringList()
                                        << QStringList{"Conta | bloqueada"} << QStringList() << false;
        // A failed check shows its error once, and nothing after it.
        QTest::newRow("consulta que falha")
            << "FALHA:Banco fora"
            << "" << sim << QStringList() << QStringList() << QStringList() << QStringList{"Banco fora"} << false;
    }
    void respostas()
    {
        QFETCH(QString, respostaConsulta);
        QFETCH(QString, respostaOutras);
        QFETCH(QList<Resposta>, escolhas);
        QFETCH(QStringList, operacoesDepois);
        QFETCH(QStringList, perguntas);
        QFETCH(QStringList, avisos);
        QFETCH(QStringList, erros);
        QFETCH(bool, logado);
        // Typed with blanks and capitals: sent, and kept, exactly so.
        const QString email = QString::fromUtf8("  Zé.Silva@Empresa.com.br ");
        // Built from the untrimmed e-mail, so only a request carrying it exactly as typed gets
        // respostaConsulta; '*' answers everything else.
        const QString consulta = MensagemUsuario("CONSULTA", email, kSenha);
        php->definirRespostas({{consulta, respostaConsulta}, {"*", respostaOutras}});
        const qsizetype antes = php->recebidos().size();
        // Answers are queued before the click, and each question asked takes the next one.
        for (Resposta r : escolhas)
            dialogos.respostas.enqueue(r);
        digitar(email, kSenha);
        QTest::mouseClick(login->BotaoConfirmar, Qt::LeftButton);

        QStringList esperados{consulta};
        for (const QString &op : operacoesDepois)
            esperados << MensagemUsuario(op, email, kSenha);
        // mid(antes) drops earlier tests' messages; what was sent must be CONSULTA followed by the
        // row's operations, in order.
        QCOMPARE(php->textosRecebidos().mid(antes), esperados);
        QCOMPARE(dialogos.perguntas, perguntas);
        QCOMPARE(dialogos.avisos, avisos);
        QCOMPARE(dialogos.erros, erros);
        QCOMPARE(login->Logado, logado);
        // A sign-in hides the dialog and stores the untrimmed e-mail; any other outcome keeps it
        // shown and leaves emailLogin empty.
        QCOMPARE(login->isVisible(), !logado);
        QCOMPARE(emailLogin, logado ? email : QString());
        // After a wrong password, focus must land on the password field.
        if (avisos == QStringList{senhaIncorreta()})
            QCOMPARE(QApplication::focusWidget(), login->EditSenha);
        if (!logado) // the typed texts stay
            QCOMPARE(login->EditEmail->text(), email);
    }

    void fecharAntesDoLogin()
    {
        // close() returns false, so the dialog refuses to close before a sign-in.
        QVERIFY(!login->close());
        QVERIFY(login->isVisible());
        QVERIFY(!login->Logado);
    }

    void servicoFora()
    {
        // Points the service at the local port from PortaSemServico; the single error shown must
        // contain this URL.
        const QString fora =
            QStringLiteral("http://127.0.0.1:%1/vorazuru/multi/plandora/serverUsuario.php").arg(PortaSemServico());
        qputenv("PLANDORA_USUARIO_URL", fora.toUtf8());
        digitar("ana@empresa.com", "x");
        login->BotaoConfirmarClick();
        // Restored at once, before any check can end the test, so later tests reach the test
        // server again.
        qputenv("PLANDORA_USUARIO_URL", php->endpoint().toUtf8());
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY2(dialogos.erros[0].contains(fora), qPrintable(dialogos.erros[0]));
        QVERIFY(dialogos.avisos.isEmpty());
        QVERIFY(login->isVisible());
    }

    // A slow service: the time-out ends the wait, and meanwhile the dialog's events keep
    // flowing (it repaints) under a busy cursor.
    void servicoLento()
    {
        // The time-out variable and the ESPERA reply are set for this test only and are undone
        // right after the call.
        qputenv("PLANDORA_TIMEOUT", "0.5");
        php->definirRespostas({{"*", "ESPERA:3"}});
        digitar("ana@empresa.com", "x");
        bool durante = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // The timer fires 100 ms into the call. It can only run if the call keeps processing
        // events while it waits, and it records the override cursor in force at that moment.
        QTimer::singleShot(100, login.get(), [&] {
            durante = true;
            if (QGuiApplication::overrideCursor())
                cursor = QGuiApplication::overrideCursor()->shape();
        });
        login->BotaoConfirmarClick();
        qunsetenv("PLANDORA_TIMEOUT");
        php->definirRespostas({{"*", "OK"}});
        QVERIFY(durante);
        QCOMPARE(cursor, Qt::WaitCursor);
        // The busy cursor must be gone once the call returns.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(
            dialogos.erros,
            QStringList{
                QString::fromUtf8("O serviço de usuários em %1 não respondeu em 0.5 segundos.").arg(php->endpoint())});
        QVERIFY(dialogos.avisos.isEmpty());
    }

    // The start-up gate: the modal run ends with a sign-in or with Cancelar.
    void portao_data()
    {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("cancelar") << true;
        QTest::newRow("login") << false;
    }
    void portao()
    {
        QFETCH(bool, cancelar);
        // Destroys init's dialog, so the only TFLogin is the one ExigirLogin opens.
        login.reset();
        php->definirRespostas({{"*", "OK"}});
        // A zero-delay timer runs once ExigirLogin's modal loop is spinning. It finds the modal
        // dialog, fills it in, and clicks one button.
        QTimer::singleShot(0, [cancelar] {
            auto *aberto = qobject_cast<TFLogin *>(QApplication::activeModalWidget());
            QVERIFY(aberto);
            aberto->EditEmail->setText("ana@empresa.com");
            aberto->EditSenha->setText("x");
            QTest::mouseClick(cancelar ? aberto->BotaoCancelar : aberto->BotaoConfirmar, Qt::LeftButton);
        });
        QWidget dono;
        // Blocks in the modal run until the dialog ends, and returns whether a sign-in happened.
        const bool entrou = ExigirLogin(dialogos, emailLogin, &dono);
        QCOMPARE(entrou, !cancelar);
        QCOMPARE(emailLogin, cancelar ? QString() : QString("ana@empresa.com"));
    }
};

QTEST_MAIN(TesteLogin)
#include "teste_login.moc"
