/*
 * Builds a small modal sign-in dialog with a painted picture on the left, e-mail and password
 * fields and two buttons, and dispatches on the user service's reply. Confirmar checks the fields,
 * sends a query through ConsultaUsuario and branches on the reply code. CADASTRO and INATIVO ask a
 * yes/no question whose answer reaches CadastrarUsuario or ReenviarEmail. OK writes the e-mail
 * into the caller's string, sets the server account, sets Logado and accepts. Logado and
 * cancelado_ are the state closeEvent checks, and ExigirLogin runs the dialog with exec and
 * returns Logado.
 */
#include "app/dialogo_login.h"

#include "servicos/biblioteca.h"
#include "app/chamada_usuario.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"
#include "servicos/sessao_servidor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The product picture on the left edge.
QPixmap figuraDoProduto(const QSize &tamanho)
{
    // The pixmap's initial contents are undefined; the gradient fill below covers all of it before
    // anything else is drawn.
    QPixmap figura(tamanho);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs top to bottom over the picture's full height.
    QLinearGradient fundo(0, 0, 0, tamanho.height());
    fundo.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fundo.setColorAt(1, QColor(0x0b, 0x25, 0x3d));
    p.fillRect(figura.rect(), fundo);
    // A small grid, the program's subject.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // The grid is inset 24 px on each side and 36 px from the top, 64 px tall; for the 153 px wide
    // picture it is 105 px wide.
    const QRect grade(24, 36, tamanho.width() - 48, 64);
    // Five horizontal lines make four bands of 16 px: with top 36 and height 64 they fall at y 36,
    // 52, 68, 84 and 100.
    for (int i = 0; i <= 4; ++i)
        p.drawLine(grade.left(), grade.top() + i * grade.height() / 4, grade.right(),
                   grade.top() + i * grade.height() / 4);
    // Four vertical lines make three columns 35 px apart (105 / 3), at x 24, 59, 94 and 129.
    for (int i = 0; i <= 3; ++i)
        p.drawLine(grade.left() + i * grade.width() / 3, grade.top(), grade.left() + i * grade.width() / 3,
                   grade.bottom());
    p.setPen(Qt::white);
    QFont fonte = p.font();
    fonte.setPixelSize(15);
    p.setFont(fonte);
    // Two centred lines of text sit below the grid, the second larger and bold.
    p.drawText(QRect(0, 112, tamanho.width(), 20), Qt::AlignCenter, QStringLiteral("Vexo"));
    fonte.setPixelSize(22);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(QRect(0, 132, tamanho.width(), 30), Qt::AlignCenter, QStringLiteral("Plandora"));
    return figura;
}

} // namespace

TFLogin::TFLogin(Dialogos &dialogos, QString &EmailLogin, QWidget *parent)
    // A small fixed dialog: a title and a close box, nothing to minimise or maximise.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dialogos_(dialogos), EmailLogin_(EmailLogin)
{
    setObjectName(QStringLiteral("TFLogin"));
    setWindowTitle(QStringLiteral("Vexo Plandora - Login"));
    setModal(true);
    // The picture takes the left 153 px of the 427 px width, and the fields and labels start at x
    // 168.
    setFixedSize(427, 196);

    auto *figura = new QLabel(this);
    figura->setGeometry(0, 0, 153, 196);
    // The pixmap is made at the label's own size, after setGeometry, so it fills the label
    // exactly.
    figura->setPixmap(figuraDoProduto(figura->size()));

    auto *rotuloEmail = new QLabel(QStringLiteral("Endereço de E-mail válido:"), this);
    rotuloEmail->setGeometry(168, 51, 241, 17);
    EditEmail = new QLineEdit(this);
    EditEmail->setObjectName(QStringLiteral("EditEmail"));
    EditEmail->setGeometry(168, 71, 249, 22);

    auto *rotuloSenha = new QLabel(QStringLiteral("Senha:"), this);
    rotuloSenha->setGeometry(168, 97, 241, 17);
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setEchoMode(QLineEdit::Password);
    EditSenha->setGeometry(168, 116, 249, 22);

    BotaoCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotaoCancelar->setObjectName(QStringLiteral("BotaoCancelar"));
    BotaoCancelar->move(240, 156);
    BotaoConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BotaoConfirmar->setObjectName(QStringLiteral("BotaoConfirmar"));
    BotaoConfirmar->move(336, 156);
    // Each button takes its size hint, and autoDefault is off so a focused Cancelar does not take
    // Enter over Confirmar.
    for (QPushButton *b : {BotaoCancelar, BotaoConfirmar}) {
        b->resize(b->sizeHint());
        b->setAutoDefault(false);
    }
    // Enter anywhere in the dialog confirms, as the user expects of a sign-in.
    BotaoConfirmar->setDefault(true);
    EditEmail->setAccessibleName(QStringLiteral("E-mail"));
    EditEmail->setAccessibleDescription(QStringLiteral("O endereço de e-mail da sua conta."));
    EditSenha->setAccessibleName(QStringLiteral("Senha"));
    EditSenha->setAccessibleDescription(QStringLiteral("A senha da sua conta."));
    BotaoConfirmar->setAccessibleName(QStringLiteral("Confirmar"));
    BotaoConfirmar->setAccessibleDescription(QStringLiteral("Entra no programa (Enter)."));
    BotaoCancelar->setAccessibleName(QStringLiteral("Cancelar"));
    BotaoCancelar->setAccessibleDescription(QStringLiteral("Fecha o programa sem entrar."));
    // Each label is tied to the field it describes.
    rotuloEmail->setBuddy(EditEmail);
    rotuloSenha->setBuddy(EditSenha);
    // Tab moves e-mail, password, Cancelar, Confirmar, the order they appear on screen.
    setTabOrder(EditEmail, EditSenha);
    setTabOrder(EditSenha, BotaoCancelar);
    setTabOrder(BotaoCancelar, BotaoConfirmar);

    connect(BotaoConfirmar, &QPushButton::clicked, this, &TFLogin::BotaoConfirmarClick);
    connect(BotaoCancelar, &QPushButton::clicked, this, &TFLogin::BotaoCancelarClick);
}

void TFLogin::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Centres the dialog in the usable area of its screen; rect().center() is in local
    // coordinates, so subtracting it gives the top-left corner. Nothing moves when there is no
    // screen.
    if (QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    FormActivate();
}

void TFLogin::FormActivate()
{
    // Every showing starts signed out, with focus in the e-mail field.
    Logado = false;
    EditEmail->setFocus();
}

void TFLogin::closeEvent(QCloseEvent *evento)
{
    // The close box does nothing until the user has signed in.
    if (FormCloseQuery() || cancelado_)
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}

void TFLogin::keyPressEvent(QKeyEvent *evento)
{
    // Escape does nothing by itself: leaving the sign-in ends the program, so only
    // "Cancelar" does it.
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

std::optional<QString> TFLogin::ConsultaUsuario(const QString &Operacao)
{
    // An empty message is never sent; the caller then gets an empty reply, which is a value and
    // not the failure case.
    const QString dados = MensagemUsuario(Operacao, EditEmail->text(), EditSenha->text());
    if (dados.isEmpty())
        return QString();
    // Gives the reply text, or no value when the call failed.
    return EnviarAoServicoUsuario(dados, dialogos_);
}

void TFLogin::BotaoConfirmarClick()
{
    // The e-mail must pass ValidarEmail and the password only needs to be non-empty; on failure
    // focus goes back to the e-mail.
    if (!ValidarEmail(EditEmail->text()) || EditSenha->text().isEmpty()) {
        dialogos_.aviso(QStringLiteral("Informe um endereço de e-mail válido e sua Senha."));
        EditEmail->setFocus();
        return;
    }
    const std::optional<QString> resposta = ConsultaUsuario(OperacaoUsuario::Consulta);
    if (!resposta)
        return; // the error has been shown; the dialog waits as it was
    // Each reply code picks one path; the question's answer is handed to CadastrarUsuario through
    // the callback.
    if (*resposta == QLatin1String("CADASTRO")) {
        dialogos_.perguntar(
            QStringLiteral("Seu e-mail não está cadastrado. Deseja Cadastrar o e-mail e senha informados?"),
            [this](Resposta AResult) { CadastrarUsuario(AResult); });
    } else if (*resposta == QLatin1String("SENHA")) {
        // %1 is the server page's address, to which the "#esqueci" anchor is added. Focus then
        // goes to the password so it can be typed again.
        dialogos_.aviso(QStringLiteral("A senha digitada está incorreta.\n\nEsqueceu a senha? Crie uma nova em "
                                       "\"Esqueci minha senha\", na página do servidor: %1#esqueci")
                            .arg(EnderecoPaginaWeb()));
        EditSenha->setFocus();
    } else if (*resposta == QLatin1String("INATIVO")) {
        dialogos_.perguntar(QStringLiteral("Seu cadastro ainda não foi ativado. Gostaria que enviássemos novamente o "
                                           "e-mail com o código de ativação?"),
                            [this](Resposta AResult) { ReenviarEmail(AResult); });
    } else if (*resposta == QLatin1String("OK")) {
        // Writes through the reference, so the string the caller passed holds the e-mail.
        EmailLogin_ = EditEmail->text();
        // The data and event servers take the same account.
        DefinirContaServidor({EditEmail->text(), GerarMD5(EditSenha->text())});
        // Set before accept so ExigirLogin, reading it after exec returns, sees the sign-in.
        Logado = true;
        accept();
    } else {
        // Any other reply is turned into readable text by TextoDaResposta.
        dialogos_.aviso(TextoDaResposta(*resposta));
    }
}

void TFLogin::CadastrarUsuario(Resposta AResult)
{
    // Any answer other than Sim leaves the dialog as it was.
    if (AResult != Resposta::Sim)
        return;
    // A reply with a message ("CODIGO|texto": the e-mail has an account already, too many
    // sign-ups) is shown as the service words it; any other means the account was made.
    const std::optional<QString> resposta = ConsultaUsuario(OperacaoUsuario::Cadastro);
    // When the call failed, neither message is shown here.
    if (resposta && resposta->contains(QLatin1Char('|')))
        dialogos_.aviso(TextoDaResposta(*resposta));
    else if (resposta)
        dialogos_.aviso(QStringLiteral("Usuário cadastrado com sucesso. Aguarde alguns minutos e então acesse seu "
                                       "e-mail e clique no link disponível para ativar seu cadastro."));
}

void TFLogin::ReenviarEmail(Resposta AResult)
{
    if (AResult != Resposta::Sim)
        return;
    // Only whether a reply came back matters; its text is not examined.
    if (ConsultaUsuario(OperacaoUsuario::ReenviaEmail))
        dialogos_.aviso(QStringLiteral("E-mail reenviado. Aguarde alguns minutos e então acesse seu e-mail e clique "
                                       "no link disponível para ativar seu cadastro. Verifique a pasta SPAM caso não "
                                       "encontre o e-mail na caixa de entrada."));
}

void TFLogin::BotaoCancelarClick()
{
    // Ends the modal run without a sign-in: the start-up then ends the program.
    cancelado_ = true;
    // reject ends exec with Logado still false, and cancelado_ lets closeEvent pass from here on.
    reject();
}

bool ExigirLogin(Dialogos &dialogos, QString &EmailLogin, QWidget *dono)
{
    // Lives on the stack only for this call; exec blocks until accept or reject.
    TFLogin login(dialogos, EmailLogin, dono);
    login.exec();
    // True only after an OK reply.
    return login.Logado;
}
