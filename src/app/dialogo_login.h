#pragma once
// The sign-in dialog in front of the whole program: e-mail and password are checked by
// the user service, which may also ask to sign up or to send the activation e-mail again.

#include "app/dialogos.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

class TFLogin : public QDialog {
    Q_OBJECT
public:
    // EmailLogin receives the e-mail, as typed, when the sign-in succeeds.
    TFLogin(Dialogos &dialogos, QString &EmailLogin, QWidget *parent = nullptr);

    QLineEdit *EditEmail, *EditSenha;
    QPushButton *BotaoCancelar, *BotaoConfirmar;
    // True once the service accepted the sign-in.
    bool Logado = false;

    void BotaoConfirmarClick();
    void BotaoCancelarClick();
    void FormActivate();
    bool FormCloseQuery() const { return Logado; }
    // Sends one sign-in message built from the typed texts; nothing when the call failed.
    std::optional<QString> ConsultaUsuario(const QString &Operacao);
    void CadastrarUsuario(Resposta AResult);
    void ReenviarEmail(Resposta AResult);

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Dialogos &dialogos_;
    QString &EmailLogin_;
    bool cancelado_ = false;
};

// The gate at start-up: shows a login dialog modally over dono and tells whether the user
// signed in (EmailLogin then holds the e-mail). The program ends when it says no.
bool ExigirLogin(Dialogos &dialogos, QString &EmailLogin, QWidget *dono);
